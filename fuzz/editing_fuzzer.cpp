// Fuzz target: a sequence of editing operations (typing, Enter, Backspace, Delete, caret moves and
// selections, F5, F6, folding, paste, undo, redo) on a document with nested and folded sections. Every
// text edit is checked against a plain model of the text, every step against the model's invariants,
// undo against the text and tree before the step it takes back and redo against those before the undo
// it takes back; at the end everything is undone back to the original.
#include <vector>

#include "document/line_store.h"
#include "document/model_checks.h"
#include "document/sections/section_markers.h"
#include "document/sections/section_tree.h"
#include "document/test_host.h"
#include "document/text_cursor.h"
#include "fuzz_input.h"

using namespace kavro::document;

namespace {

const char* const kDocument = "start:\r\n{<+}  ld a,(ix+5) ; load  \r\n{<-}loop: djnz loop\r\n\tnop\t\r\n"
                              "{>>}  /* long\r\n comment */ ret\r\n{>>}end \r\n"
                              "db \"a long line with a string and ; a comment that goes on and on and on\"\r\n\r\n";

// Lines of a document as plain strings, with the two rules of an edit that the model applies: blanks
// pad a line up to an insertion point in virtual space, and the first edited line loses its trailing
// blanks when the caret stood on it and ends up on another line.
struct Plain {
    std::vector<std::string> lines;

    static Plain of(const Document& document)
    {
        Plain plain;
        for (int i = 0; i < document.lines()->lineCount(); ++i)
            plain.lines.emplace_back(document.lines()->line(i));
        return plain;
    }
    int length(int y) const { return static_cast<int>(lines[static_cast<std::size_t>(y)].size()); }

    // Replaces s..e (s before e, caret at caretAtStart ? s : e) by text; returns the caret after it.
    TextPos edit(TextPos s, TextPos e, bool caretOnFirstLine, std::string_view text)
    {
        if (lines.empty())
            lines.emplace_back();
        std::string& first = lines[static_cast<std::size_t>(s.y)];
        if (s == e && s.x > length(s.y))
            first.append(static_cast<std::size_t>(s.x - length(s.y)), ' ');
        s.x = std::min(s.x, length(s.y));
        e.x = std::min(e.x, length(e.y));
        if (pointBefore(e, s))
            e = s;
        const std::string head = lines[static_cast<std::size_t>(s.y)].substr(0, static_cast<std::size_t>(s.x));
        const std::string tail = lines[static_cast<std::size_t>(e.y)].substr(static_cast<std::size_t>(e.x));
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
        const TextPos caret{static_cast<int>(pieces.back().size()), s.y + static_cast<int>(pieces.size()) - 1};
        pieces.back() += tail;
        lines.erase(lines.begin() + s.y, lines.begin() + e.y + 1);
        lines.insert(lines.begin() + s.y, pieces.begin(), pieces.end());
        if (caretOnFirstLine && caret.y != s.y)
            trim(s.y);
        return caret;
    }
    void trim(int y)
    {
        std::string& line = lines[static_cast<std::size_t>(y)];
        while (!line.empty() && static_cast<unsigned char>(line.back()) <= 32)
            line.pop_back();
    }
    bool matches(const Document& document) const
    {
        if (static_cast<int>(lines.size()) != document.lines()->lineCount())
            return false;
        for (int i = 0; i < document.lines()->lineCount(); ++i)
            if (lines[static_cast<std::size_t>(i)] != document.lines()->line(i))
                return false;
        return true;
    }
};

struct Snapshot {
    std::string text;
    std::string tree;
    int lineCount;
};

Snapshot snapshotOf(const TestHost& host) { return {host.plainText(), treeShape(host), host.lines()->lineCount()}; }

bool same(const TestHost& host, const Snapshot& expected)
{
    return host.plainText() == expected.text && host.lines()->lineCount() == expected.lineCount &&
        treeShape(host) == expected.tree;
}

void checkInvariants(TestHost& host, const char* step)
{
    const std::string problems =
        checkSectionTree(host) + checkLayout(host) + checkTokens(host) + checkReferenceCounts(host);
    fuzzCheck(problems.empty(), step, problems);
    const TextCursor& r = *host.cursor();
    const int lastLine = std::max(host.lines()->lineCount() - 1, 0);
    for (const TextPos p : {r.caret(), r.selectionStart(), r.selectionEnd()})
        fuzzCheck(p.x >= 0 && p.y >= 0 && p.y <= lastLine, step, "a position outside the document");
    fuzzCheck(!pointBefore(r.selectionEnd(), r.selectionStart()), step, "the selection's ends are out of order");
    fuzzCheck(r.caret() == r.selectionStart() || r.caret() == r.selectionEnd(), step, "the caret is at neither end");
}

// With FUZZ_TRACE set, every step is printed with the document before it: the way to read a find.
bool tracing()
{
    static const bool kTracing = std::getenv("FUZZ_TRACE") != nullptr;
    return kTracing;
}

std::string escaped(const std::string& text)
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
void backspace(TestHost& host)
{
    TextCursor& r = *host.cursor();
    const TextPos caret = r.caret();
    const int length = host.lines()->hasLine(caret.y) ? static_cast<int>(host.lines()->line(caret.y).size()) : 0;
    Transaction bracket(host);
    if (!r.selectionIsEmpty()) {
        r.replaceSelection("");
    } else if (caret.x == 0 && caret.y > 0 && host.lineAtRowOffset(caret.y, -1, true) == caret.y - 1) {
        r.setCaretPos({static_cast<int>(host.lines()->line(caret.y - 1).size()), caret.y - 1});
        r.deleteForward();
    } else if (caret.x > 0 && caret.x <= length) {
        r.setCaretCoordinate(CaretCoordinate::X, caret.x - 1);
        r.deleteForward();
    } else if (caret.x > length) {
        r.setCaretCoordinate(CaretCoordinate::X, caret.x - 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    TestHost host;
    // The fuzzer may start from no lines at all, or from the document with sections.
    loadText(host, input.flag() ? kDocument : "");
    TextCursor& r = *host.cursor();
    const Snapshot original = snapshotOf(host);
    std::vector<Snapshot> before;
    // For each step that redo can bring back, newest last: the state before its undo, and the state
    // before the step, which its next undo gives again.
    std::vector<std::pair<Snapshot, Snapshot>> undoneSteps;

    // At most as many steps as the undo stack holds, so that every step can be undone at the end.
    for (int step = 0; step < 100 && !input.empty(); ++step) {
        const int count = host.lines()->lineCount();
        auto point = [&]() {
            const int y = input.below(std::max(count, 1));
            const int length = count > 0 ? static_cast<int>(host.lines()->line(y).size()) : 0;
            return TextPos{input.below(length + 4), y};
        };
        const Snapshot snapshot = snapshotOf(host);
        const UndoStep* newest = host.undoStack()->canUndo() ? host.undoStack()->undoSteps().back().get() : nullptr;
        const std::size_t depth = host.undoStack()->undoSteps().size();
        Plain plain = Plain::of(host);
        const TextPos caret = r.caret();
        const TextPos s = r.selectionStart();
        const TextPos e = r.selectionEnd();
        const bool onFirstLine = caret.y == s.y;
        bool checkPlain = false;
        bool undone = false;
        bool redone = false;

        const int operation = input.below(18);
        if (tracing())
            std::fprintf(stderr, "step %d: operation %d on %s\n", step, operation, escaped(host.doc()).c_str());
        switch (operation) {
        case 0: // typing, or a paste of plain text
        case 1: {
            const std::string text = input.text(6);
            r.replaceSelection(text);
            plain.edit(s, e, onFirstLine, text);
            checkPlain = true;
            break;
        }
        case 2: // Enter
            r.replaceSelection("\r\n");
            plain.edit(s, e, onFirstLine, "\r\n");
            checkPlain = true;
            break;
        case 3: // Delete
            if (!r.selectionIsEmpty()) {
                plain.edit(s, e, onFirstLine, "");
                checkPlain = true;
            } else if (count > 0 && caret.x < plain.length(caret.y)) {
                plain.edit(caret, {caret.x + 1, caret.y}, true, "");
                checkPlain = true;
            } else if (caret.y < count - 1) {
                plain.edit(caret, {0, caret.y + 1}, true, "");
                checkPlain = true;
            }
            r.deleteForward();
            break;
        case 4: backspace(host); break;
        case 5: { // a click
            const TextPos p = point();
            r.resetSelection();
            r.setCaretPos(p);
            break;
        }
        case 6: { // a caret placement that may go past the last line
            const TextPos p{input.below(6), input.below(count + 2)};
            r.setCaretPos(p);
            break;
        }
        case 7: { // decisions are read in a fixed order, not in that of a call's arguments
            const TextPos a = point();
            const TextPos b = point();
            r.setSelection(a, b, input.flag());
            break;
        }
        case 8: {
            const int delta = input.below(2 * count + 9) - count - 4;
            const bool vertical = input.flag();
            r.extendSelection(delta, vertical, input.flag());
            break;
        }
        case 9: r.createSectionFromSelection(); break;
        case 10: r.removeSectionAtCaret(input.flag()); break;
        case 11:
            if (input.flag())
                r.collapseSectionAtCaret(input.flag());
            else
                r.expandSectionAtCaret(input.flag());
            break;
        case 12: r.jumpToSection(input.flag()); break;
        case 13: { // a paste of the private text
            std::string text = input.text(40);
            std::string plainText = text;
            if (s.x > 0 && markerKind(plainText) != SectionMarker::None)
                plainText.erase(0, kMarkerLength);
            TextCursor::extractMarkers(plainText);
            r.pasteWithSections(text);
            plain.edit(s, e, onFirstLine, plainText);
            checkPlain = true;
            break;
        }
        case 16: // Ctrl+Y
        case 17:
            if (host.undoStack()->canRedo()) {
                host.undoStack()->redo();
                redone = true;
            }
            break;
        default: // Ctrl+Z
            if (host.undoStack()->canUndo()) {
                host.undoStack()->undo();
                undone = true;
            }
            break;
        }
        checkInvariants(host, "after a step");
        if (checkPlain)
            fuzzCheck(plain.matches(host), "an edit gives other text than the plain model", host.plainText());

        if (undone) {
            fuzzCheck(!before.empty(), "undo with no step recorded");
            fuzzCheck(host.plainText() == before.back().text && host.lines()->lineCount() == before.back().lineCount,
                      "undo does not give back the text before the step", host.plainText());
            fuzzCheck(treeShape(host) == before.back().tree, "undo does not give back the sections before the step");
            undoneSteps.emplace_back(snapshot, before.back());
            before.pop_back();
        } else if (redone) {
            fuzzCheck(!undoneSteps.empty(), "redo with no step undone");
            fuzzCheck(same(host, undoneSteps.back().first), "redo does not give back the state before the undo",
                      escaped(host.plainText()) + " instead of " + escaped(undoneSteps.back().first.text));
            before.push_back(undoneSteps.back().second);
            undoneSteps.pop_back();
        } else if (host.undoStack()->undoSteps().size() > depth + 1) {
            fuzzCheck(false, "one operation recorded several steps");
        } else if (host.undoStack()->canUndo() && host.undoStack()->undoSteps().back().get() != newest) {
            if (host.undoStack()->undoSteps().size() == depth && !before.empty())
                before.erase(before.begin()); // the oldest step fell off the stack
            before.push_back(snapshot);
            undoneSteps.clear();
            fuzzCheck(!host.undoStack()->canRedo(), "a new step left something to redo");
        } else {
            fuzzCheck(host.undoStack()->undoSteps().size() == depth, "a step vanished from the stack");
        }
        fuzzCheck(host.undoStack()->redoSteps().size() == undoneSteps.size(),
                  "the redo list and the undone steps differ");
    }
    while (host.undoStack()->canUndo()) {
        host.undoStack()->undo();
        checkInvariants(host, "undoing at the end");
        fuzzCheck(!before.empty(), "undo at the end with no step recorded");
        fuzzCheck(host.plainText() == before.back().text, "undo at the end",
                  escaped(host.plainText()) + " instead of " + escaped(before.back().text));
        before.pop_back();
    }
    // Back at the original, but for the trailing blanks of lines the caret left before the first step
    // was recorded: trimming is no step, so no undo takes it back.
    fuzzCheck(host.lines()->lineCount() == original.lineCount, "undoing everything gives another line count");
    Document reference;
    loadText(reference, original.lineCount > 0 ? kDocument : "");
    Plain trimmed = Plain::of(reference);
    for (int i = 0; i < host.lines()->lineCount(); ++i) {
        trimmed.trim(i);
        const std::string_view line = host.lines()->line(i);
        fuzzCheck(line == reference.lines()->line(i) || line == trimmed.lines[static_cast<std::size_t>(i)],
                  "undoing everything gives another text", line);
    }
    fuzzCheck(treeShape(host) == original.tree, "undoing everything gives other sections", treeShape(host));
    return 0;
}
