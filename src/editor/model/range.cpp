// Caret, selection and the editing operations; every text change goes through ReplaceSelection.
#include "editor/model/range.h"

#include <algorithm>

#include "editor/model/line_store.h"
#include "editor/model/memo_model.h"
#include "editor/model/sections.h"
#include "editor/model/text_lines.h"

namespace {

// Splits a text at CR LF, lone CR and lone LF as if a line break were appended, so that the result
// always has at least one piece and a text ending in a break gives a last empty piece. Every other byte,
// NUL included, is a character of its line: undo replays texts through here and must get them back whole.
std::vector<std::string> SplitPieces(std::string_view text)
{
    std::vector<std::string> pieces = SplitLines(text);
    if (text.empty() || text.back() == '\r' || text.back() == '\n')
        pieces.emplace_back();
    return pieces;
}

int LengthOf(std::string_view s) { return static_cast<int>(s.size()); }

} // namespace

TLXSynMemoRange::TLXSynMemoRange(TLXSynMemoModel* owner) : FOwner(owner) { FUndoList.reserve(100); }

TLXSynMemoRange::~TLXSynMemoRange() = default;

// ---- Caret and selection ------------------------------------------------------------------------

void TLXSynMemoRange::SetCaretPos(TPoint p)
{
    if (p == FCaretPos)
        return;
    TLXSynMemoStrings* lines = FOwner->Lines();
    TLXUpdateBracket bracket(lines);
    const bool leaving = p.Y != FCaretPos.Y;
    int y = std::clamp(p.Y, 0, lines->Count());
    if (y == lines->Count() && NeedsLineForCaret(leaving)) {
        AppendLineForCaret(leaving);
        SetCaretPos(TPoint{0, lines->Count() - 1});
    } else if (leaving) {
        TrimCaretLine();
    }
    y = std::min(y, lines->Count() - 1);
    SettleCaret(TPoint{std::max(0, p.X), y});
    bracket.Close();
    FOwner->DoChange(ciSelection);
}

bool TLXSynMemoRange::NeedsLineForCaret(bool leaving) const
{
    const TLXSynMemoStrings* lines = FOwner->Lines();
    if (lines->Count() == 0)
        return true;
    // The last line as it will be once the line the caret leaves is trimmed.
    const int last = lines->Count() - 1;
    const std::string_view text = lines->Get(last);
    if (!leaving || FCaretPos.Y != last)
        return !text.empty();
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) > 32; });
}

void TLXSynMemoRange::PlaceCaret(TPoint p)
{
    TLXUpdateBracket bracket(FOwner->Lines());
    SettleCaret(TPoint{std::max(0, p.X), std::clamp(p.Y, 0, std::max(FOwner->Lines()->Count() - 1, 0))});
    bracket.Close();
    FOwner->DoChange(ciSelection);
}

void TLXSynMemoRange::SettleCaret(TPoint p)
{
    FCaretPos = p;
    if (FSealing) {
        FSelStart = FSelEnd = FCaretPos;
    } else if (FCaretPos != FSelStart && FCaretPos != FSelEnd) {
        // A caret away from both ends would leave the next extension moving the wrong end (down to
        // negative columns) and the next edit working on text the user does not see selected.
        ResetSelection();
    }
    FOwner->ScrollIntoView(FCaretPos.X, FCaretPos.Y, 1);
}

void TLXSynMemoRange::AppendLineForCaret(bool trimFirst)
{
    TLXSynMemoStrings* lines = FOwner->Lines();
    const int count = lines->Count();
    // The step is recorded before anything changes: it keeps the section tree of the shorter document,
    // and the trim of the line the caret leaves becomes part of it, so that its undo restores the blanks
    // and then joins the added line back onto the last line as it stood.
    TLXSynMemoUndoItem* item = lines->Replaying() ? nullptr : PushUndo("");
    const int lastLength = count > 0 ? LengthOf(lines->Get(count - 1)) : 0;
    if (trimFirst)
        TrimCaretLine();
    lines->Add("");
    if (item == nullptr)
        return;
    item->NoLines = count == 0;
    if (count > 0) {
        item->SelStart = TPoint{lastLength, count - 1};
        item->SelEnd = TPoint{0, count};
    } else {
        item->SelStart = item->SelEnd = TPoint{};
    }
    item->Sealing = true;
}

void TLXSynMemoRange::SetCaretCoord(TLXCoord coord, int value)
{
    if (coord == TLXCoord::X)
        SetCaretPos(TPoint{value, FCaretPos.Y});
    else
        SetCaretPos(TPoint{FCaretPos.X, value});
}

void TLXSynMemoRange::SetSelection(TPoint start, TPoint end, bool caretAtStart)
{
    const int lastLine = std::max(FOwner->Lines()->Count() - 1, 0);
    for (TPoint* p : {&start, &end})
        *p = TPoint{std::max(p->X, 0), std::clamp(p->Y, 0, lastLine)};
    if (PointBefore(end, start))
        std::swap(start, end);
    TLXUpdateBracket bracket(FOwner->Lines());
    const int oldFirst = FSelStart.Y;
    const int oldLast = FSelEnd.Y;
    FSelStart = start;
    FSelEnd = end;
    FCaretPos = caretAtStart ? start : end;
    FSealing = start == end;
    for (int line = oldFirst; line <= oldLast; ++line)
        FOwner->InvalidateLine(line);
    for (int line = start.Y; line <= end.Y; ++line)
        FOwner->InvalidateLine(line);
    FOwner->DoChange(ciSelection);
}

void TLXSynMemoRange::Reset()
{
    FCaretPos = TPoint{};
    FSelStart = TPoint{};
    FSelEnd = TPoint{};
    FSealing = true;
    ClearUndo();
    UpdateBoundary();
}

void TLXSynMemoRange::ResetSelection()
{
    const int oldFirst = FSelStart.Y;
    const int oldLast = FSelEnd.Y;
    const bool wasEmpty = SelectionIsEmpty();
    FSealing = true;
    FSelStart = FSelEnd = FCaretPos;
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
    // The end at the caret moves; a caret at neither end starts a new selection where it stands.
    if (FCaretPos != FSelStart && FCaretPos != FSelEnd)
        FSelStart = FSelEnd = FCaretPos;
    FSealing = false;
    if (vertical) {
        const int target = byRows ? FOwner->VisibleLineOffset(FCaretPos.Y, delta, true)
                                  : std::clamp(FCaretPos.Y + delta, 0, std::max(lines->Count() - 1, 0));
        if (target >= 0 && target != FCaretPos.Y) {
            if (FCaretPos == FSelStart)
                FSelStart.Y = target;
            else
                FSelEnd.Y = target;
            if (PointBefore(FSelEnd, FSelStart))
                std::swap(FSelStart, FSelEnd);
            const int oldLine = FCaretPos.Y;
            SetCaretCoord(TLXCoord::Y, target);
            for (int line = std::min(oldLine, target); line <= std::max(oldLine, target); ++line)
                FOwner->InvalidateLine(line);
        }
    } else if (lines->IsValidLine(FCaretPos.Y)) {
        const int length = LengthOf(lines->Get(FCaretPos.Y));
        int d = delta;
        if (FCaretPos.X + delta < 0)
            d = -FCaretPos.X;
        else if (FCaretPos.X + delta > length)
            d = length - FCaretPos.X;
        if (d != 0) {
            if (FCaretPos == FSelStart)
                FSelStart.X += d;
            else
                FSelEnd.X += d;
            if (FSelStart.Y == FSelEnd.Y && FSelEnd.X < FSelStart.X)
                std::swap(FSelStart.X, FSelEnd.X);
            SetCaretCoord(TLXCoord::X, FCaretPos.X + d);
            FOwner->InvalidateLine(FCaretPos.Y);
        }
    }
    bracket.Close();
    FOwner->DoChange(ciSelection);
}

void TLXSynMemoRange::TrimCaretLine() { TrimLine(FCaretPos.Y); }

void TLXSynMemoRange::TrimLine(int line)
{
    std::string blanks = FOwner->Lines()->TrimLineEnd(line);
    if (blanks.empty())
        return;
    // Not an edit of its own; the newest step remembers it, so that undoing that step starts from the
    // text it left behind, unless the command that trimmed goes on to record a step, which then owns it.
    // The newest redo step remembers it too, so that redo puts back exactly the text of before its
    // undo. With no step to undo or redo and none to come, no undo can need it.
    TLXTrimmedBlanks trim{line, std::move(blanks)};
    if (!FUndoList.empty()) {
        FUndoList.back()->Trims.push_back(trim);
        ++FUpdateTrimsOnNewest;
    }
    // A step waiting to be redone starts from the text as the undo left it, blanks included.
    if (!FRedoList.empty())
        FRedoList.back()->Trims.push_back(trim);
    FUpdateTrims.push_back(std::move(trim));
}

void TLXSynMemoRange::UpdateBoundary()
{
    FUpdateTrims.clear();
    FUpdateTrimsOnNewest = 0;
}

// ---- Editing ------------------------------------------------------------------------------------

void TLXSynMemoRange::ReplaceSelection(std::string_view text)
{
    TLXSynMemoStrings* lines = FOwner->Lines();
    TLXUpdateBracket bracket(lines);
    const bool replaying = lines->Replaying();
    const TPoint oldCaret = FCaretPos;
    const bool noLines = lines->Count() == 0;
    if (noLines && replaying) {
        // Undo of a step made on a document without lines: there is no text to put back.
        FSelStart = FSelEnd = TPoint{};
        FSealing = true;
        return;
    }
    // Recorded before any line changes, so that the step keeps the section tree as it was.
    TLXSynMemoUndoItem* item = replaying ? nullptr : PushUndo("");
    // A document without lines gets its first line here, so that the edit has a line to work on; undo
    // takes it away again.
    if (noLines)
        lines->Add("");
    FSelStart.Y = std::clamp(FSelStart.Y, 0, lines->Count() - 1);
    FSelEnd.Y = std::clamp(FSelEnd.Y, FSelStart.Y, lines->Count() - 1);
    FSelStart.X = std::max(FSelStart.X, 0);
    FSelEnd.X = std::max(FSelEnd.X, 0);
    // New lines go after the touched ones unless the selection starts at column 0; a start in virtual
    // space counts as past column 0 even on an empty line, whatever the undo record below says.
    const bool newLinesAfter = FSelStart.X > 0;

    TPoint undoStart = FSelStart;
    if (SelectionIsEmpty()) {
        // Typing in virtual space pads the line with blanks up to the insertion point first. The blanks
        // are part of what the step inserted, so its undo takes them away with the text.
        const std::string line(lines->Get(FSelStart.Y));
        if (LengthOf(line) < FSelStart.X && !replaying) {
            undoStart.X = LengthOf(line);
            lines->Put(FSelStart.Y, line + std::string(static_cast<std::size_t>(FSelStart.X - LengthOf(line)), ' '));
        }
    } else if (FSelStart.X > LengthOf(lines->Get(FSelStart.Y))) {
        // A selection that starts in virtual space starts, as far as the text goes, at the line's end;
        // recording that point keeps the undo of this edit exact.
        FSelStart.X = LengthOf(lines->Get(FSelStart.Y));
        undoStart = FSelStart;
    }
    if (SelectionIsEmpty() && FSelStart.X > LengthOf(lines->Get(FSelStart.Y))) {
        // Only while replaying: nothing was inserted here, and no blanks are made up.
        FSelStart.X = FSelEnd.X = LengthOf(lines->Get(FSelStart.Y));
    }
    const TPoint s = FSelStart;
    const TPoint e = FSelEnd;

    std::vector<std::string> pieces = SplitPieces(text);
    const int n = static_cast<int>(pieces.size());
    const int m = e.Y - s.Y + 1;
    // Copies: the lines change below while these are still read.
    const std::string first(lines->Get(s.Y));
    pieces.front().insert(0, first, 0, std::min<std::size_t>(static_cast<std::size_t>(s.X), first.size()));
    const int l = LengthOf(pieces.back());
    const std::string last(lines->Get(e.Y));
    if (static_cast<std::size_t>(e.X) < last.size())
        pieces.back().append(last, static_cast<std::size_t>(e.X), std::string::npos);

    if (item != nullptr) {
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
        item->SelStart = undoStart;
        item->SelEnd = TPoint{l, s.Y + n - 1};
        item->Text = std::move(replaced);
        item->NoLines = noLines;
    }

    if (n > m)
        lines->InsertLines(newLinesAfter ? s.Y + m : s.Y, n - m);
    else if (m > n)
        lines->DeleteLines(s.Y, m - n);
    for (int k = 0; k < n; ++k)
        lines->Put(s.Y + k, pieces[static_cast<std::size_t>(k)]);

    const TPoint caret{l, s.Y + n - 1};
    FSelStart = FSelEnd = caret;
    FSealing = true;
    // The caret leaves a line only when it stood on the first edited line, which keeps that line's
    // start; from the end of a selection over several lines it stays with the text after the end.
    // Lines outside the edited range are never touched.
    if (!replaying && oldCaret.Y == s.Y && caret.Y != s.Y)
        TrimLine(s.Y);
    PlaceCaret(caret);
    bracket.Close();
}

void TLXSynMemoRange::DeleteForward()
{
    TLXSynMemoStrings* lines = FOwner->Lines();
    if (!SelectionIsEmpty()) {
        ReplaceSelection("");
        return;
    }
    if (!lines->IsValidLine(FCaretPos.Y))
        return;
    const int length = LengthOf(lines->Get(FCaretPos.Y));
    if (FCaretPos.X < length) {
        FSelEnd.X = FSelStart.X + 1;
        ReplaceSelection("");
    } else if (FCaretPos.Y < lines->Count() - 1) {
        // Joins the next line; from virtual space too, without padding.
        FSelEnd = TPoint{0, FSelStart.Y + 1};
        ReplaceSelection("");
    }
}

std::string TLXSynMemoRange::GetSelText() const
{
    if (SelectionIsEmpty())
        return {};
    const TLXSynMemoStrings* lines = FOwner->Lines();
    auto part = [](std::string_view line, int from, int to) {
        const std::size_t a = std::min<std::size_t>(static_cast<std::size_t>(std::max(from, 0)), line.size());
        const std::size_t b = std::min<std::size_t>(static_cast<std::size_t>(std::max(to, 0)), line.size());
        return b > a ? std::string(line.substr(a, b - a)) : std::string();
    };
    if (!lines->IsValidLine(FSelStart.Y) || !lines->IsValidLine(FSelEnd.Y))
        return {};
    if (FSelStart.Y == FSelEnd.Y)
        return part(lines->Get(FSelStart.Y), FSelStart.X, FSelEnd.X);
    std::string result = part(lines->Get(FSelStart.Y), FSelStart.X, LengthOf(lines->Get(FSelStart.Y)));
    for (int y = FSelStart.Y + 1; y < FSelEnd.Y; ++y) {
        result += "\r\n";
        result += lines->Get(y);
    }
    result += "\r\n";
    result += part(lines->Get(FSelEnd.Y), 0, FSelEnd.X);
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
    int column = FSelStart.X;
    int passed = 0;
    for (int y = FSelStart.Y; y >= 0 && y < lines->Count(); ++y) {
        const long long n = LengthOf(lines->Get(y));
        const long long r = c + column - n - 2;
        if (r <= 0) {
            ExtendSelection(passed, true, false);
            const long long target = n + r + 2;
            ExtendSelection(static_cast<int>(std::clamp<long long>(target - FCaretPos.X, -(1LL << 30), 1LL << 30)),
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
    const int offset = FOwner->Lines()->PosToOffset(FCaretPos.X, FCaretPos.Y);
    SetSelStart(0);
    SetSelLength(offset);
}

void TLXSynMemoRange::SelectLine()
{
    const TLXSynMemoStrings* lines = FOwner->Lines();
    const int o = lines->PosToOffset(FCaretPos.X, FCaretPos.Y);
    const int o2 = lines->PosToOffset(FCaretPos.X, FCaretPos.Y + 1);
    SetSelStart(o - 1);
    SetSelLength(o2 - o);
}

void TLXSynMemoRange::SelectRange(int start, int length)
{
    SetSelStart(start - 1);
    SetSelLength(length);
}
