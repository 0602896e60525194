// Fuzz target: a sequence of editing operations (typing, Enter, Backspace, Delete, caret moves and
// selections, F5, F6, folding, paste, undo, redo) on a document with nested and folded sections. Every
// text edit is checked against a plain model of the text, every step against the model's invariants,
// undo against the text and tree before the step it takes back and redo against those before the undo
// it takes back; at the end everything is undone back to the original.
#include <vector>

#include "editor/model/line_store.h"
#include "editor/model/range.h"
#include "editor/model/section_markers.h"
#include "editor/model/sections.h"
#include "fuzz_input.h"
#include "model_checks.h"
#include "test_host.h"

namespace {

const char* const kDocument = "start:\r\n{<+}  ld a,(ix+5) ; load  \r\n{<-}loop: djnz loop\r\n\tnop\t\r\n"
                              "{>>}  /* long\r\n comment */ ret\r\n{>>}end \r\n"
                              "db \"a long line with a string and ; a comment that goes on and on and on\"\r\n\r\n";

// Lines of a document as plain strings, with the two rules of an edit that the model applies: blanks
// pad a line up to an insertion point in virtual space, and the first edited line loses its trailing
// blanks when the caret stood on it and ends up on another line.
struct TPlain {
    std::vector<std::string> Lines;

    static TPlain Of(const TLXSynMemoModel& document)
    {
        TPlain plain;
        for (int i = 0; i < document.Lines()->Count(); ++i)
            plain.Lines.emplace_back(document.Lines()->Get(i));
        return plain;
    }
    int Length(int y) const { return static_cast<int>(Lines[static_cast<std::size_t>(y)].size()); }

    // Replaces s..e (s before e, caret at caretAtStart ? s : e) by text; returns the caret after it.
    TPoint Edit(TPoint s, TPoint e, bool caretOnFirstLine, std::string_view text)
    {
        if (Lines.empty())
            Lines.emplace_back();
        std::string& first = Lines[static_cast<std::size_t>(s.Y)];
        if (s == e && s.X > Length(s.Y))
            first.append(static_cast<std::size_t>(s.X - Length(s.Y)), ' ');
        s.X = std::min(s.X, Length(s.Y));
        e.X = std::min(e.X, Length(e.Y));
        if (PointBefore(e, s))
            e = s;
        const std::string head = Lines[static_cast<std::size_t>(s.Y)].substr(0, static_cast<std::size_t>(s.X));
        const std::string tail = Lines[static_cast<std::size_t>(e.Y)].substr(static_cast<std::size_t>(e.X));
        std::vector<std::string> pieces(1, head);
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' || text[i] == '\n') {
                if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                    ++i;
                pieces.emplace_back();
            } else {
                pieces.back() += text[i];
            }
        }
        const TPoint caret{static_cast<int>(pieces.back().size()), s.Y + static_cast<int>(pieces.size()) - 1};
        pieces.back() += tail;
        Lines.erase(Lines.begin() + s.Y, Lines.begin() + e.Y + 1);
        Lines.insert(Lines.begin() + s.Y, pieces.begin(), pieces.end());
        if (caretOnFirstLine && caret.Y != s.Y)
            Trim(s.Y);
        return caret;
    }
    void Trim(int y)
    {
        std::string& line = Lines[static_cast<std::size_t>(y)];
        while (!line.empty() && static_cast<unsigned char>(line.back()) <= 32)
            line.pop_back();
    }
    bool Matches(const TLXSynMemoModel& document) const
    {
        if (static_cast<int>(Lines.size()) != document.Lines()->Count())
            return false;
        for (int i = 0; i < document.Lines()->Count(); ++i)
            if (Lines[static_cast<std::size_t>(i)] != document.Lines()->Get(i))
                return false;
        return true;
    }
};

struct TSnapshot {
    std::string Text;
    std::string Tree;
    int LineCount;
};

TSnapshot SnapshotOf(const TTestHost& host) { return {host.PlainText(), TreeShape(host), host.Lines()->Count()}; }

bool Same(const TTestHost& host, const TSnapshot& expected)
{
    return host.PlainText() == expected.Text && host.Lines()->Count() == expected.LineCount &&
        TreeShape(host) == expected.Tree;
}

void CheckInvariants(TTestHost& host, const char* step)
{
    const std::string problems =
        CheckSectionTree(host) + CheckLayout(host) + CheckTokens(host) + CheckReferenceCounts(host);
    FuzzCheck(problems.empty(), step, problems);
    const TLXSynMemoRange& r = *host.Range();
    const int lastLine = std::max(host.Lines()->Count() - 1, 0);
    for (const TPoint p : {r.CaretPos(), r.SelStart(), r.SelEnd()})
        FuzzCheck(p.X >= 0 && p.Y >= 0 && p.Y <= lastLine, step, "a position outside the document");
    FuzzCheck(!PointBefore(r.SelEnd(), r.SelStart()), step, "the selection's ends are out of order");
    FuzzCheck(r.CaretPos() == r.SelStart() || r.CaretPos() == r.SelEnd(), step, "the caret is at neither end");
}

// With FUZZ_TRACE set, every step is printed with the document before it: the way to read a find.
bool Tracing()
{
    static const bool tracing = std::getenv("FUZZ_TRACE") != nullptr;
    return tracing;
}

std::string Escaped(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (static_cast<unsigned char>(c) < 32)
            out += "\\x" + std::string(1, "0123456789abcdef"[(c >> 4) & 15]) + "0123456789abcdef"[c & 15];
        else
            out += c;
    }
    return out;
}

// Backspace as the keyboard runs it.
void Backspace(TTestHost& host)
{
    TLXSynMemoRange& r = *host.Range();
    const TPoint caret = r.CaretPos();
    const int length = host.Lines()->IsValidLine(caret.Y) ? static_cast<int>(host.Lines()->Get(caret.Y).size()) : 0;
    TLXUpdateBracket bracket(host.Lines());
    if (!r.SelectionIsEmpty()) {
        r.ReplaceSelection("");
    } else if (caret.X == 0 && caret.Y > 0 && host.VisibleLineOffset(caret.Y, -1, true) == caret.Y - 1) {
        r.SetCaretPos({static_cast<int>(host.Lines()->Get(caret.Y - 1).size()), caret.Y - 1});
        r.DeleteForward();
    } else if (caret.X > 0 && caret.X <= length) {
        r.SetCaretCoord(TLXCoord::X, caret.X - 1);
        r.DeleteForward();
    } else if (caret.X > length) {
        r.SetCaretCoord(TLXCoord::X, caret.X - 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput input(data, size);
    TTestHost host;
    // The fuzzer may start from no lines at all, or from the document with sections.
    LoadText(host, input.Bool() ? kDocument : "");
    TLXSynMemoRange& r = *host.Range();
    const TSnapshot original = SnapshotOf(host);
    std::vector<TSnapshot> before;
    // For each step that redo can bring back, newest last: the state before its undo, and the state
    // before the step, which its next undo gives again.
    std::vector<std::pair<TSnapshot, TSnapshot>> undoneSteps;

    // At most as many steps as the undo stack holds, so that every step can be undone at the end.
    for (int step = 0; step < 100 && !input.Empty(); ++step) {
        const int count = host.Lines()->Count();
        auto point = [&]() {
            const int y = input.Below(std::max(count, 1));
            const int length = count > 0 ? static_cast<int>(host.Lines()->Get(y).size()) : 0;
            return TPoint{input.Below(length + 4), y};
        };
        const TSnapshot snapshot = SnapshotOf(host);
        const TLXSynMemoUndoItem* newest = r.CanUndo() ? r.UndoItems().back().get() : nullptr;
        const std::size_t depth = r.UndoItems().size();
        TPlain plain = TPlain::Of(host);
        const TPoint caret = r.CaretPos();
        const TPoint s = r.SelStart();
        const TPoint e = r.SelEnd();
        const bool onFirstLine = caret.Y == s.Y;
        bool checkPlain = false;
        bool undone = false;
        bool redone = false;

        const int operation = input.Below(18);
        if (Tracing())
            std::fprintf(stderr, "step %d: operation %d on %s\n", step, operation, Escaped(host.Doc()).c_str());
        switch (operation) {
        case 0: // typing, or a paste of plain text
        case 1: {
            const std::string text = input.Text(6);
            r.ReplaceSelection(text);
            plain.Edit(s, e, onFirstLine, text);
            checkPlain = true;
            break;
        }
        case 2: // Enter
            r.ReplaceSelection("\r\n");
            plain.Edit(s, e, onFirstLine, "\r\n");
            checkPlain = true;
            break;
        case 3: // Delete
            if (!r.SelectionIsEmpty()) {
                plain.Edit(s, e, onFirstLine, "");
                checkPlain = true;
            } else if (count > 0 && caret.X < plain.Length(caret.Y)) {
                plain.Edit(caret, {caret.X + 1, caret.Y}, true, "");
                checkPlain = true;
            } else if (caret.Y < count - 1) {
                plain.Edit(caret, {0, caret.Y + 1}, true, "");
                checkPlain = true;
            }
            r.DeleteForward();
            break;
        case 4: Backspace(host); break;
        case 5: { // a click
            const TPoint p = point();
            r.ResetSelection();
            r.SetCaretPos(p);
            break;
        }
        case 6: { // a caret placement that may go past the last line
            const TPoint p{input.Below(6), input.Below(count + 2)};
            r.SetCaretPos(p);
            break;
        }
        case 7: { // decisions are read in a fixed order, not in that of a call's arguments
            const TPoint a = point();
            const TPoint b = point();
            r.SetSelection(a, b, input.Bool());
            break;
        }
        case 8: {
            const int delta = input.Below(2 * count + 9) - count - 4;
            const bool vertical = input.Bool();
            r.ExtendSelection(delta, vertical, input.Bool());
            break;
        }
        case 9: r.CreateSectionFromSelection(); break;
        case 10: r.RemoveSectionAtCaret(input.Bool()); break;
        case 11:
            if (input.Bool())
                r.CollapseSectionAtCaret(input.Bool());
            else
                r.ExpandSectionAtCaret(input.Bool());
            break;
        case 12: r.JumpToSection(input.Bool()); break;
        case 13: { // a paste of the private text
            std::string text = input.Text(40);
            std::string plainText = text;
            if (s.X > 0 && MarkerKind(plainText) != TLXMarker::None)
                plainText.erase(0, kMarkerLength);
            TLXSynMemoRange::ExtractMarkers(plainText);
            r.PasteWithSections(text);
            plain.Edit(s, e, onFirstLine, plainText);
            checkPlain = true;
            break;
        }
        case 16: // Ctrl+Y
        case 17:
            if (r.CanRedo()) {
                r.Redo();
                redone = true;
            }
            break;
        default: // Ctrl+Z
            if (r.CanUndo()) {
                r.Undo();
                undone = true;
            }
            break;
        }
        CheckInvariants(host, "after a step");
        if (checkPlain)
            FuzzCheck(plain.Matches(host), "an edit gives other text than the plain model", host.PlainText());

        if (undone) {
            FuzzCheck(!before.empty(), "undo with no step recorded");
            FuzzCheck(host.PlainText() == before.back().Text && host.Lines()->Count() == before.back().LineCount,
                      "undo does not give back the text before the step", host.PlainText());
            FuzzCheck(TreeShape(host) == before.back().Tree, "undo does not give back the sections before the step");
            undoneSteps.emplace_back(snapshot, before.back());
            before.pop_back();
        } else if (redone) {
            FuzzCheck(!undoneSteps.empty(), "redo with no step undone");
            FuzzCheck(Same(host, undoneSteps.back().first), "redo does not give back the state before the undo",
                      Escaped(host.PlainText()) + " instead of " + Escaped(undoneSteps.back().first.Text));
            before.push_back(undoneSteps.back().second);
            undoneSteps.pop_back();
        } else if (r.UndoItems().size() > depth + 1) {
            FuzzCheck(false, "one operation recorded several steps");
        } else if (r.CanUndo() && r.UndoItems().back().get() != newest) {
            if (r.UndoItems().size() == depth && !before.empty())
                before.erase(before.begin()); // the oldest step fell off the stack
            before.push_back(snapshot);
            undoneSteps.clear();
            FuzzCheck(!r.CanRedo(), "a new step left something to redo");
        } else {
            FuzzCheck(r.UndoItems().size() == depth, "a step vanished from the stack");
        }
        FuzzCheck(r.RedoItems().size() == undoneSteps.size(), "the redo list and the undone steps differ");
    }
    while (r.CanUndo()) {
        r.Undo();
        CheckInvariants(host, "undoing at the end");
        FuzzCheck(!before.empty(), "undo at the end with no step recorded");
        FuzzCheck(host.PlainText() == before.back().Text, "undo at the end",
                  Escaped(host.PlainText()) + " instead of " + Escaped(before.back().Text));
        before.pop_back();
    }
    // Back at the original, but for the trailing blanks of lines the caret left before the first step
    // was recorded: trimming is no step, so no undo takes it back.
    FuzzCheck(host.Lines()->Count() == original.LineCount, "undoing everything gives another line count");
    TLXSynMemoModel reference;
    LoadText(reference, original.LineCount > 0 ? kDocument : "");
    TPlain trimmed = TPlain::Of(reference);
    for (int i = 0; i < host.Lines()->Count(); ++i) {
        trimmed.Trim(i);
        const std::string_view line = host.Lines()->Get(i);
        FuzzCheck(line == reference.Lines()->Get(i) || line == trimmed.Lines[static_cast<std::size_t>(i)],
                  "undoing everything gives another text", line);
    }
    FuzzCheck(TreeShape(host) == original.Tree, "undoing everything gives other sections", TreeShape(host));
    return 0;
}
