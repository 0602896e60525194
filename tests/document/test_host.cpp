// The headless model host used by the model tests and benchmarks.
#include "document/test_host.h"

#include <sstream>

namespace kavro::document {

// Registers the host as its own observer, so each ChangeRecord reaches documentChanged, and keeps
// every Changes delivery to the change handler in arrival order.
TestHost::TestHost()
{
    setObserver(this);
    onChanged = [this](Document*, Changes items) { changes.push_back(items); };
}

// Clears only the recorded deliveries, scrolls and reset count; the captions and both transaction
// flags keep their values.
void TestHost::resetRecords()
{
    changes.clear();
    updates.clear();
    viewResets = 0;
    scrolls.clear();
}

// Expands each inclusive span into single lines, so a span 2..4 gives 2, 3, 4; a line named by two
// records appears twice.
std::vector<int> TestHost::repaintedLines() const
{
    std::vector<int> out;
    for (const ChangeRecord& record : updates)
        for (const ChangeRecord::LineSpan& range : record.lines)
            for (int line = range.first; line <= range.last; ++line)
                out.push_back(line);
    return out;
}

std::vector<std::string> linesOf(const Document& host)
{
    std::vector<std::string> out;
    for (int i = 0; i < host.lines()->lineCount(); ++i)
        out.emplace_back(host.lines()->line(i));
    return out;
}

void loadText(Document& host, const std::string& text)
{
    std::istringstream in(text);
    host.lines()->load(in);
    // Clears the flag after loading, so the document starts unmodified.
    host.lines()->setModified(false);
}

void TestHost::setDoc(const std::string& notation)
{
    setCaretNotation(*this, notation, false);
    // Drops the records made while building the document, so a test sees only its own edits.
    resetRecords();
}

std::string TestHost::plainText() const
{
    std::string out;
    // Puts no separator after the last line, so a document without lines gives an empty string.
    for (int y = 0; y < lines()->lineCount(); ++y) {
        if (y > 0)
            out += '\n';
        out += lines()->line(y);
    }
    return out;
}

} // namespace kavro::document
