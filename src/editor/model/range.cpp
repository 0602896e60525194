// Caret, selection and the editing operations; every text change goes through ReplaceSelection.
#include "editor/model/range.h"

#include <algorithm>

#include "editor/model/line_store.h"
#include "editor/model/memo_model.h"
#include "editor/model/sections.h"
#include "editor/model/text_lines.h"

namespace {

// Splits a text at CR LF, lone CR and lone LF as if a line break were appended, so that the result
// always has at least one piece and a text ending in a break gives a last empty piece. A NUL ends the
// text.
std::vector<std::string> SplitPieces(std::string_view text)
{
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos)
        text = text.substr(0, nul);
    std::vector<std::string> pieces = SplitLines(text);
    if (text.empty() || text.back() == '\r' || text.back() == '\n')
        pieces.emplace_back();
    return pieces;
}

int LengthOf(const std::string& s) { return static_cast<int>(s.size()); }

} // namespace

TLXSynMemoRange::TLXSynMemoRange(TLXSynMemoModel* owner) : FOwner(owner) { UndoList.reserve(100); }

TLXSynMemoRange::~TLXSynMemoRange() = default;

// ---- Caret and selection ------------------------------------------------------------------------

void TLXSynMemoRange::SetCaretPos(TPoint p)
{
    if (p == CaretPos)
        return;
    TLXSynMemoStrings* lines = FOwner->Lines();
    TLXUpdateBracket bracket(lines);
    if (p.Y != CaretPos.Y)
        TrimCaretLine();
    int y = std::clamp(p.Y, 0, lines->Count());
    if (y == lines->Count()) {
        if (lines->Count() == 0 || !lines->Get(lines->Count() - 1).empty()) {
            lines->Add("");
            SetCaretPos(TPoint{0, lines->Count() - 1});
        } else {
            y = lines->Count() - 1;
        }
    }
    CaretPos = TPoint{std::max(0, p.X), y};
    if (Sealing)
        SelStart = SelEnd = CaretPos;
    FOwner->ScrollIntoView(CaretPos.X, CaretPos.Y, 1);
    bracket.Close();
    FOwner->DoChange(ciSelection);
}

void TLXSynMemoRange::SetCaretCoord(int coord, int value)
{
    if (coord == 0)
        SetCaretPos(TPoint{value, CaretPos.Y});
    else if (coord == 1)
        SetCaretPos(TPoint{CaretPos.X, value});
}

void TLXSynMemoRange::ResetSelection()
{
    const int oldFirst = SelStart.Y;
    const int oldLast = SelEnd.Y;
    const bool wasEmpty = SelectionIsEmpty();
    Sealing = true;
    SelStart = SelEnd = CaretPos;
    if (!wasEmpty) {
        TLXUpdateBracket bracket(FOwner->Lines());
        for (int line = oldFirst; line <= oldLast; ++line)
            FOwner->InvalidateLine(line);
    }
    FOwner->DoChange(ciSelection);
}

void TLXSynMemoRange::ExtendSelection(int delta, bool vertical, bool byRows)
{
    TLXSynMemoStrings* lines = FOwner->Lines();
    TLXUpdateBracket bracket(lines);
    Sealing = false;
    if (vertical) {
        const int target = byRows ? FOwner->VisibleLineOffset(CaretPos.Y, delta, true)
                                  : std::clamp(CaretPos.Y + delta, 0, std::max(lines->Count() - 1, 0));
        if (target >= 0 && target != CaretPos.Y) {
            if (CaretPos == SelStart)
                SelStart.Y = target;
            else
                SelEnd.Y = target;
            if (PointBefore(SelEnd, SelStart))
                std::swap(SelStart, SelEnd);
            const int oldLine = CaretPos.Y;
            SetCaretCoord(1, target);
            for (int line = std::min(oldLine, target); line <= std::max(oldLine, target); ++line)
                FOwner->InvalidateLine(line);
        }
    } else if (lines->IsValidLine(CaretPos.Y)) {
        const int length = LengthOf(lines->Get(CaretPos.Y));
        int d = delta;
        if (CaretPos.X + delta < 0)
            d = -CaretPos.X;
        else if (CaretPos.X + delta > length)
            d = length - CaretPos.X;
        if (d != 0) {
            if (CaretPos == SelStart)
                SelStart.X += d;
            else
                SelEnd.X += d;
            if (SelStart.Y == SelEnd.Y && SelEnd.X < SelStart.X)
                std::swap(SelStart.X, SelEnd.X);
            SetCaretCoord(0, CaretPos.X + d);
            FOwner->InvalidateLine(CaretPos.Y);
        }
    }
    bracket.Close();
    FOwner->DoChange(ciSelection);
}

void TLXSynMemoRange::TrimCaretLine()
{
    TLXSynMemoStrings* lines = FOwner->Lines();
    if (!lines->IsValidLine(CaretPos.Y))
        return;
    const std::string& text = lines->Get(CaretPos.Y);
    std::size_t end = text.size();
    while (end > 0 && static_cast<unsigned char>(text[end - 1]) <= 32)
        --end;
    if (end == text.size())
        return;
    const bool oldRaw = lines->RawMode;
    lines->RawMode = true;
    lines->Put(CaretPos.Y, std::string(text, 0, end));
    lines->RawMode = oldRaw;
}

// ---- Editing ------------------------------------------------------------------------------------

void TLXSynMemoRange::ReplaceSelection(std::string_view text)
{
    TLXSynMemoStrings* lines = FOwner->Lines();
    TLXUpdateBracket bracket(lines);
    // A document without lines gets its first line here, so that the edit has a line to work on.
    if (lines->Count() == 0)
        lines->Add("");
    SelStart.Y = std::clamp(SelStart.Y, 0, lines->Count() - 1);
    SelEnd.Y = std::clamp(SelEnd.Y, SelStart.Y, lines->Count() - 1);

    if (SelectionIsEmpty()) {
        // Typing in virtual space pads the line with blanks up to the insertion point first.
        const std::string& line = lines->Get(SelStart.Y);
        if (LengthOf(line) < SelStart.X)
            lines->Put(SelStart.Y, line + std::string(static_cast<std::size_t>(SelStart.X - LengthOf(line)), ' '));
    } else if (SelStart.X > LengthOf(lines->Get(SelStart.Y))) {
        // A selection that starts in virtual space starts, as far as the text goes, at the line's end;
        // recording that point keeps the undo of this edit exact.
        SelStart.X = LengthOf(lines->Get(SelStart.Y));
    }
    const TPoint s = SelStart;
    const TPoint e = SelEnd;

    std::vector<std::string> pieces = SplitPieces(text);
    const int n = static_cast<int>(pieces.size());
    const int m = e.Y - s.Y + 1;
    const std::string& first = lines->Get(s.Y);
    pieces.front().insert(0, first, 0, std::min<std::size_t>(static_cast<std::size_t>(s.X), first.size()));
    const int l = LengthOf(pieces.back());
    const std::string& last = lines->Get(e.Y);
    if (static_cast<std::size_t>(e.X) < last.size())
        pieces.back().append(last, static_cast<std::size_t>(e.X), std::string::npos);

    if ((lines->UpdateFlags & ufReplaying) == 0) {
        std::string replaced;
        if (static_cast<std::size_t>(s.X) < first.size())
            replaced.assign(first, static_cast<std::size_t>(s.X), std::string::npos);
        for (int y = s.Y + 1; y <= e.Y; ++y) {
            replaced += "\r\n";
            replaced += lines->Get(y);
        }
        // Cut at column E.X of the last line (its end when E.X lies beyond it).
        const std::size_t lastLength = last.size();
        const std::size_t cut = lastLength - std::min<std::size_t>(static_cast<std::size_t>(e.X), lastLength);
        if (s.Y == e.Y) {
            const std::size_t firstTail =
                first.size() - std::min<std::size_t>(static_cast<std::size_t>(s.X), first.size());
            replaced.resize(firstTail - std::min(cut, firstTail));
        } else {
            replaced.resize(replaced.size() - cut);
        }
        TLXSynMemoUndoItem* item = PushUndo("");
        item->SelEnd = TPoint{l, s.Y + n - 1};
        item->Text = std::move(replaced);
    }

    if (n > m)
        lines->InsertLines(s.X > 0 ? s.Y + m : s.Y, n - m);
    else if (m > n)
        lines->DeleteLines(s.Y, m - n);
    for (int k = 0; k < n; ++k)
        lines->Put(s.Y + k, pieces[static_cast<std::size_t>(k)]);

    const TPoint caret{l, s.Y + n - 1};
    SelStart = SelEnd = caret;
    Sealing = true;
    SetCaretPos(caret);
    bracket.Close();
}

void TLXSynMemoRange::DeleteForward()
{
    TLXSynMemoStrings* lines = FOwner->Lines();
    if (!SelectionIsEmpty()) {
        ReplaceSelection("");
        return;
    }
    if (!lines->IsValidLine(CaretPos.Y))
        return;
    const int length = LengthOf(lines->Get(CaretPos.Y));
    if (CaretPos.X < length) {
        SelEnd.X = SelStart.X + 1;
        ReplaceSelection("");
    } else if (CaretPos.Y < lines->Count() - 1) {
        // Joins the next line; from virtual space too, without padding.
        SelEnd = TPoint{0, SelStart.Y + 1};
        ReplaceSelection("");
    }
}

std::string TLXSynMemoRange::GetSelText() const
{
    if (SelectionIsEmpty())
        return {};
    const TLXSynMemoStrings* lines = FOwner->Lines();
    auto part = [](const std::string& line, int from, int to) {
        const std::size_t a = std::min<std::size_t>(static_cast<std::size_t>(std::max(from, 0)), line.size());
        const std::size_t b = std::min<std::size_t>(static_cast<std::size_t>(std::max(to, 0)), line.size());
        return b > a ? line.substr(a, b - a) : std::string();
    };
    if (!lines->IsValidLine(SelStart.Y) || !lines->IsValidLine(SelEnd.Y))
        return {};
    if (SelStart.Y == SelEnd.Y)
        return part(lines->Get(SelStart.Y), SelStart.X, SelEnd.X);
    std::string result = part(lines->Get(SelStart.Y), SelStart.X, LengthOf(lines->Get(SelStart.Y)));
    for (int y = SelStart.Y + 1; y < SelEnd.Y; ++y) {
        result += "\r\n";
        result += lines->Get(y);
    }
    result += "\r\n";
    result += part(lines->Get(SelEnd.Y), 0, SelEnd.X);
    return result;
}

// ---- Selection shortcuts ------------------------------------------------------------------------

void TLXSynMemoRange::SetSelStart(int offset)
{
    ResetSelection();
    SetCaretPos(FOwner->Lines()->OffsetToPos(offset));
}

void TLXSynMemoRange::SetSelLength(int count)
{
    const TLXSynMemoStrings* lines = FOwner->Lines();
    long long c = count;
    int column = SelStart.X;
    int passed = 0;
    for (int y = SelStart.Y; y >= 0 && y < lines->Count(); ++y) {
        const long long n = LengthOf(lines->Get(y));
        const long long r = c + column - n - 2;
        if (r <= 0) {
            ExtendSelection(passed, true, false);
            const long long target = n + r + 2;
            ExtendSelection(static_cast<int>(std::clamp<long long>(target - CaretPos.X, -(1LL << 30), 1LL << 30)),
                            false, false);
            return;
        }
        c = r;
        column = 0;
        ++passed;
    }
}

void TLXSynMemoRange::SelectAll()
{
    SetSelStart(0);
    SetSelLength(FOwner->Lines()->PosToOffset(0, FOwner->Lines()->Count()));
}

void TLXSynMemoRange::SelectToStart()
{
    const int offset = FOwner->Lines()->PosToOffset(CaretPos.X, CaretPos.Y);
    SetSelStart(0);
    SetSelLength(offset);
}

void TLXSynMemoRange::SelectLine()
{
    const TLXSynMemoStrings* lines = FOwner->Lines();
    const int o = lines->PosToOffset(CaretPos.X, CaretPos.Y);
    const int o2 = lines->PosToOffset(CaretPos.X, CaretPos.Y + 1);
    SetSelStart(o - 1);
    SetSelLength(o2 - o);
}

void TLXSynMemoRange::SelectRange(int start, int length)
{
    SetSelStart(start - 1);
    SetSelLength(length);
}
