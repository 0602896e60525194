// The headless model host used by the model tests and benchmarks.
#include "test_host.h"

#include <sstream>

TTestHost::TTestHost()
{
    OnChange = [this](TLXSynMemoModel*, TChangedItems items) { Changes.push_back(items); };
}

void TTestHost::ResetRecords()
{
    Changes.clear();
    InvalidatedLines.clear();
    InvalidatedFrom.clear();
    InvalidateAllCount = 0;
    PaintCount = 0;
    ScrollBarUpdates = 0;
    CaretHides = 0;
    Scrolls.clear();
}

std::vector<std::string> LinesOf(const TLXSynMemoModel& host)
{
    std::vector<std::string> out;
    for (int i = 0; i < host.Lines()->Count(); ++i)
        out.push_back(host.Lines()->Get(i));
    return out;
}

void LoadText(TLXSynMemoModel& host, const std::string& text)
{
    std::istringstream in(text);
    host.Lines()->LoadFromStream(in);
    host.Lines()->SetModified(false);
}

void TTestHost::SetDoc(const std::string& notation)
{
    std::string text;
    TPoint caret, selStart, selEnd;
    bool haveCaret = false, haveStart = false, haveEnd = false;
    int x = 0, y = 0;
    for (std::size_t i = 0; i < notation.size(); ++i) {
        const char c = notation[i];
        if (c == '|') {
            caret = {x, y};
            haveCaret = true;
        } else if (c == '[') {
            selStart = {x, y};
            haveStart = true;
        } else if (c == ']') {
            selEnd = {x, y};
            haveEnd = true;
        } else if (c == '~') {
            ++x; // virtual space: a column beyond the line's end
        } else if (c == '\n') {
            text += "\r\n";
            x = 0;
            ++y;
        } else {
            text += c;
            ++x;
        }
    }
    LoadText(*this, text + "\r\n");
    TLXSynMemoRange* r = Range();
    if (haveStart && haveEnd) {
        r->SelStart = selStart;
        r->SelEnd = selEnd;
        r->CaretPos = (haveCaret && caret == selStart) ? selStart : selEnd;
        r->Sealing = false;
    } else {
        r->CaretPos = haveCaret ? caret : TPoint{};
        r->SelStart = r->SelEnd = r->CaretPos;
        r->Sealing = true;
    }
    ResetRecords();
}

std::string TTestHost::Doc() const
{
    const TLXSynMemoRange* r = Range();
    const bool empty = r->SelectionIsEmpty();
    std::string out;
    const int count = Lines()->Count();
    for (int y = 0; y < std::max(count, r->CaretPos.Y + 1); ++y) {
        if (y > 0)
            out += '\n';
        const std::string line = y < count ? Lines()->Get(y) : std::string();
        const int width =
            std::max<int>(static_cast<int>(line.size()),
                          std::max({r->CaretPos.Y == y ? r->CaretPos.X : 0, r->SelStart.Y == y ? r->SelStart.X : 0,
                                    r->SelEnd.Y == y ? r->SelEnd.X : 0}));
        for (int x = 0; x <= width; ++x) {
            const TPoint p{x, y};
            if (!empty && p == r->SelStart)
                out += '[';
            if ((empty && p == r->CaretPos) || (!empty && p == r->CaretPos && p == r->SelStart))
                out += '|';
            if (!empty && p == r->SelEnd)
                out += ']';
            if (x < static_cast<int>(line.size()))
                out += line[static_cast<std::size_t>(x)];
            else if (x < width)
                out += '~'; // virtual space
        }
    }
    return out;
}

std::string TTestHost::PlainText() const
{
    std::string out;
    for (int y = 0; y < Lines()->Count(); ++y) {
        if (y > 0)
            out += '\n';
        out += Lines()->Get(y);
    }
    return out;
}
