// The headless model host used by the model tests and benchmarks.
#include "test_host.h"

#include <sstream>

TTestHost::TTestHost()
{
    // The host is its own screen, so every request the model makes of its screen lands in the
    // recording overrides declared in the header.
    SetScreen(this);
    OnChange = [this](TLXSynMemoModel*, TChangedItems items) { Changes.push_back(items); };
}

// Clears every record, but leaves TabCaption and FormCaption as they are.
void TTestHost::ResetRecords()
{
    Changes.clear();
    Updates.clear();
    CaretHides = 0;
    ViewResets = 0;
    Scrolls.clear();
}

std::vector<int> TTestHost::RepaintedLines() const
{
    std::vector<int> out;
    // Each range counts both ends, so a range from 2 to 4 adds 2, 3 and 4; lines named by several
    // updates appear once per update.
    for (const TLXUpdateRecord& record : Updates)
        for (const TLXUpdateRecord::TLineRange& range : record.Lines)
            for (int line = range.First; line <= range.Last; ++line)
                out.push_back(line);
    return out;
}

std::vector<std::string> LinesOf(const TLXSynMemoModel& host)
{
    std::vector<std::string> out;
    for (int i = 0; i < host.Lines()->Count(); ++i)
        out.emplace_back(host.Lines()->Get(i));
    return out;
}

void LoadText(TLXSynMemoModel& host, const std::string& text)
{
    std::istringstream in(text);
    host.Lines()->LoadFromStream(in);
    // Loading marks the lines modified, so the flag is cleared to leave the document as a freshly
    // opened file.
    host.Lines()->SetModified(false);
}

void TTestHost::SetDoc(const std::string& notation)
{
    SetCaretNotation(*this, notation, false);
    // Records are cleared after loading, so a test sees only what its own steps cause.
    ResetRecords();
}

std::string TTestHost::PlainText() const
{
    std::string out;
    for (int y = 0; y < Lines()->Count(); ++y) {
        // The separator goes only between lines, so the result never ends with '\n'.
        if (y > 0)
            out += '\n';
        out += Lines()->Get(y);
    }
    return out;
}
