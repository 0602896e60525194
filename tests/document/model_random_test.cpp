// Randomized model check: random edits, caret moves and section operations against a plain string
// model, with every invariant and incremental result checked after each step, then undone step by step.
#include <gtest/gtest.h>

#include <random>

#include "document/line_store.h"
#include "document/model_checks.h"
#include "document/sections/section_tree.h"
#include "document/test_host.h"
#include "document/text_cursor.h"

namespace kavro::document {

namespace {

// Characters that exercise the tokenizer's comment carry, and blanks and tabs that the silent trim of a
// line the caret leaves takes away (the plain model trims the same line).
const std::vector<std::string> kPieces = {"ld",  "a",  ",", "(ix+5)", ";c", "{",  "}",    "/*", "*/", "\"s",
                                          "#1F", "12", "x", " ",      "  ", "\t", "\r\n", "\r", "\n"};

std::string randomText(std::mt19937& rng, int maxPieces)
{
    std::string text;
    const int n = static_cast<int>(rng() % static_cast<unsigned>(maxPieces + 1));
    for (int i = 0; i < n; ++i)
        text += kPieces[rng() % kPieces.size()];
    return text;
}

// The plain model: lines as strings, edits as substring replacement, and the caret, whose line loses its
// trailing blanks and control characters when the caret leaves it.
struct Plain {
    std::vector<std::string> lines;
    TextPos caret;

    void trimLine(int y)
    {
        std::string& line = lines[static_cast<std::size_t>(y)];
        while (!line.empty() && static_cast<unsigned char>(line.back()) <= 32)
            line.pop_back();
    }
    // An edit with the caret at the selection's end: the caret goes to the end of the new text, and the
    // first edited line is left when the caret stood on it and ends up on another.
    void edit(TextPos s, TextPos e, const std::string& text)
    {
        replace(s, e, text);
        TextPos end = s;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' || text[i] == '\n') {
                if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                    ++i;
                end = TextPos{0, end.y + 1};
            } else {
                ++end.x;
            }
        }
        if (e.y == s.y && end.y != s.y)
            trimLine(s.y);
        caret = end;
    }
    void moveCaret(TextPos p)
    {
        if (p.y != caret.y)
            trimLine(caret.y);
        caret = p;
    }

    std::string joined() const
    {
        std::string out;
        for (std::size_t i = 0; i < lines.size(); ++i)
            out += (i ? "\n" : "") + lines[i];
        return out;
    }
    std::size_t offset(TextPos p) const
    {
        std::size_t o = 0;
        for (int y = 0; y < p.y; ++y)
            o += lines[static_cast<std::size_t>(y)].size() + 1;
        return o + static_cast<std::size_t>(p.x);
    }
    void replace(TextPos s, TextPos e, const std::string& text)
    {
        std::string normal;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r') {
                normal += '\n';
                if (i + 1 < text.size() && text[i + 1] == '\n')
                    ++i;
            } else {
                normal += text[i];
            }
        }
        std::string all = joined();
        all.replace(offset(s), offset(e) - offset(s), normal);
        lines.clear();
        std::size_t start = 0;
        for (;;) {
            const std::size_t nl = all.find('\n', start);
            lines.push_back(all.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
            if (nl == std::string::npos)
                break;
            start = nl + 1;
        }
    }
};

TextPos randomPoint(std::mt19937& rng, const Plain& plain)
{
    if (plain.lines.empty())
        return {0, 0};
    const int y = static_cast<int>(rng() % plain.lines.size());
    const int x = static_cast<int>(rng() % (plain.lines[static_cast<std::size_t>(y)].size() + 1));
    return {x, y};
}

// Everything an undo or a redo is to give back exactly.
struct Snapshot {
    std::string text;
    std::string shape;
    int lineCount = 0;
    TextPos caret, selStart, selEnd;
};

Snapshot snapshotOf(TestHost& host)
{
    const TextCursor& r = *host.cursor();
    return {host.plainText(), treeShape(host),    host.lines()->lineCount(),
            r.caret(),        r.selectionStart(), r.selectionEnd()};
}

void expectState(TestHost& host, const Snapshot& expected, const std::string& what)
{
    const Snapshot now = snapshotOf(host);
    ASSERT_EQ(now.text, expected.text) << what;
    ASSERT_EQ(now.lineCount, expected.lineCount) << what;
    ASSERT_EQ(now.shape, expected.shape) << what;
    ASSERT_EQ(now.caret, expected.caret) << what;
    ASSERT_EQ(now.selStart, expected.selStart) << what;
    ASSERT_EQ(now.selEnd, expected.selEnd) << what;
}

void checkAll(TestHost& host, const Plain& plain, int step)
{
    ASSERT_EQ(host.plainText(), plain.joined()) << "step " << step;
    if (host.lines()->lineCount() > 0) {
        ASSERT_EQ(host.cursor()->caret(), plain.caret) << "step " << step;
    }
    ASSERT_EQ(checkSectionTree(host), "") << "step " << step;
    ASSERT_EQ(checkLayout(host), "") << "step " << step;
    ASSERT_EQ(checkTokens(host), "") << "step " << step;
    ASSERT_EQ(checkReferenceCounts(host), "") << "step " << step;
}

// The plain model takes over the document's lines and caret after an undo or redo, which the snapshots
// have checked.
void adopt(Plain& plain, TestHost& host)
{
    plain.lines.clear();
    for (int i = 0; i < host.lines()->lineCount(); ++i)
        plain.lines.emplace_back(host.lines()->line(i));
    plain.caret = host.cursor()->caret();
}

} // namespace

// Every undo gives back the state before its step, and every redo the state before its undo, also when
// redo comes later, after caret moves that trimmed lines, and on documents that started without lines.
TEST(ModelRandom, EditsSectionsUndoAndRedoAgreeWithAPlainModel)
{
    for (unsigned seed : {11u, 23u, 37u, 41u, 59u, 67u, 71u, 83u, 97u, 101u, 113u, 127u}) {
        const bool startsEmpty = seed % 2 == 1 && seed > 90;
        SCOPED_TRACE("seed " + std::to_string(seed) + (startsEmpty ? ", empty start" : ""));
        std::mt19937 rng(seed);
        TestHost host;
        Plain plain;
        std::string initial;
        for (int i = 0; i < (startsEmpty ? 0 : 30); ++i) {
            std::string line = randomText(rng, 4);
            line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
            line.erase(std::remove(line.begin(), line.end(), '\n'), line.end());
            plain.lines.push_back(line);
            initial += line + "\r\n";
        }
        loadText(host, initial);
        TextCursor& r = *host.cursor();
        // The state before each step that undo can take back, newest last.
        std::vector<Snapshot> before;
        // For each step that redo can bring back, newest last: the state before its undo, and the state
        // its undo gave, which its next undo gives again.
        std::vector<std::pair<Snapshot, Snapshot>> undone;
        for (int step = 0; step < 300; ++step) {
            // Undo and redo are frequent, and a redo often waits for a few other operations.
            const unsigned pick = static_cast<unsigned>(rng() % 20);
            const unsigned op = pick >= 14 ? (pick % 2 == 0 ? 10u : 15u) : pick;
            const int count = host.lines()->lineCount();
            const UndoStep* newest = host.undoStack()->canUndo() ? host.undoStack()->undoSteps().back().get() : nullptr;
            Snapshot snapshot = snapshotOf(host);
            bool replayed = false;
            if (op == 15) {
                if (host.undoStack()->canRedo()) {
                    ASSERT_FALSE(undone.empty());
                    host.undoStack()->redo();
                    expectState(host, undone.back().first, "redo at step " + std::to_string(step));
                    before.push_back(undone.back().second);
                    undone.pop_back();
                    adopt(plain, host);
                }
                replayed = true;
            } else if (op == 10) {
                if (host.undoStack()->canUndo()) {
                    ASSERT_FALSE(before.empty());
                    host.undoStack()->undo();
                    expectState(host, before.back(), "undo at step " + std::to_string(step));
                    undone.emplace_back(snapshot, before.back());
                    before.pop_back();
                    adopt(plain, host);
                }
                replayed = true;
            } else if (op < 5) {
                TextPos s = randomPoint(rng, plain);
                TextPos e = rng() % 3 == 0 ? s : randomPoint(rng, plain);
                if (pointBefore(e, s))
                    std::swap(s, e);
                const std::string text = randomText(rng, 5);
                if (count > 0)
                    r.setSelection(s, e);
                snapshot = snapshotOf(host);
                r.replaceSelection(text);
                if (plain.lines.empty())
                    plain.lines.emplace_back();
                plain.edit(s, e, text);
            } else if (op == 5) {
                r.resetSelection();
                const TextPos p = randomPoint(rng, plain);
                if (count > 0) {
                    r.setCaretPos(p);
                    plain.moveCaret(p);
                }
            } else if (op == 6 && count > 1) {
                int a = static_cast<int>(rng() % static_cast<unsigned>(count));
                int b = static_cast<int>(rng() % static_cast<unsigned>(count));
                host.sections()->addSection(std::min(a, b), std::max(a, b), rng() % 2 == 0);
            } else if (op == 7 && count > 0) {
                host.sections()->removeSection(static_cast<int>(rng() % static_cast<unsigned>(count)), rng() % 2 == 0);
            } else if (op == 8 && count > 0) {
                host.sections()->collapse(static_cast<int>(rng() % static_cast<unsigned>(count)), rng() % 2 == 0,
                                          rng() % 2 == 0);
            } else if (op == 9 && count > 0) {
                host.sections()->expand(static_cast<int>(rng() % static_cast<unsigned>(count)), rng() % 2 == 0,
                                        rng() % 2 == 0);
            } else if (op >= 11 && op < 14 && count > 0) {
                // Section commands that record undo steps; the plain model takes over their text.
                TextPos s = randomPoint(rng, plain);
                TextPos e = rng() % 2 == 0 ? s : randomPoint(rng, plain);
                if (pointBefore(e, s))
                    std::swap(s, e);
                r.setSelection(s, e);
                snapshot = snapshotOf(host);
                newest = host.undoStack()->canUndo() ? host.undoStack()->undoSteps().back().get() : nullptr;
                if (op == 11)
                    r.createSectionFromSelection();
                else
                    r.removeSectionAtCaret(rng() % 2 == 0);
                adopt(plain, host);
            }
            if (!replayed && host.undoStack()->canUndo() && host.undoStack()->undoSteps().back().get() != newest) {
                // A new step: it takes the state before it, and nothing can be redone any more.
                ASSERT_FALSE(host.undoStack()->canRedo()) << "step " << step;
                undone.clear();
                before.push_back(snapshot);
                if (before.size() > static_cast<std::size_t>(host.undoStack()->undoLimit()))
                    before.erase(before.begin());
            }
            ASSERT_EQ(host.undoStack()->redoSteps().size(), undone.size()) << "step " << step;
            checkAll(host, plain, step);
            if (HasFatalFailure())
                return;
        }
        // Undo everything that is left, checking each step back, then redo it all and undo it again.
        for (int round = 0; round < 2; ++round) {
            while (host.undoStack()->canUndo()) {
                ASSERT_FALSE(before.empty());
                undone.emplace_back(snapshotOf(host), before.back());
                host.undoStack()->undo();
                expectState(host, before.back(), "undo at the end");
                before.pop_back();
                ASSERT_EQ(checkSectionTree(host), "");
                ASSERT_EQ(checkLayout(host), "");
                ASSERT_EQ(checkTokens(host), "");
                ASSERT_EQ(checkReferenceCounts(host), "");
            }
            while (round == 0 && host.undoStack()->canRedo()) {
                host.undoStack()->redo();
                expectState(host, undone.back().first, "redo at the end");
                before.push_back(undone.back().second);
                undone.pop_back();
                ASSERT_EQ(checkSectionTree(host), "");
                ASSERT_EQ(checkReferenceCounts(host), "");
            }
        }
    }
}

// The sequence that showed a blank coming back twice: Home, Enter, Right, Delete, Ctrl+Z, Up, Ctrl+Y,
// Ctrl+Z, Ctrl+Z on the one line "a ", from a loaded line and from a document that began empty.
TEST(ModelRandom, UndoAfterALaterRedoGivesBackTheTextOnce)
{
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "typed into an empty document" : "loaded");
        TestHost host;
        TextCursor& r = *host.cursor();
        if (typed) {
            loadText(host, "");
            r.replaceSelection("a ");
        } else {
            loadText(host, "a ");
        }
        const std::string treeBefore = treeShape(host);
        r.setCaretPos({0, 0});
        r.replaceSelection("\r\n");
        r.setCaretPos({1, 1});
        r.deleteForward();
        host.undoStack()->undo();
        r.setCaretPos({1, 0});
        host.undoStack()->redo();
        host.undoStack()->undo();
        host.undoStack()->undo();
        EXPECT_EQ(linesOf(host), std::vector<std::string>({"a "}));
        EXPECT_EQ(treeShape(host), treeBefore);
        EXPECT_EQ(checkSectionTree(host), "");
        if (typed) {
            host.undoStack()->undo();
            EXPECT_EQ(host.lines()->lineCount(), 0);
            EXPECT_EQ(checkSectionTree(host), "");
        }
    }
}

// A redo gives back the state before its undo also on lines outside the step: here a blank that the
// caret trimmed off another line while the redo waited.
TEST(ModelRandom, RedoPutsBackBlanksTrimmedWhileItWaited)
{
    TestHost host;
    loadText(host, "a\r\nb \r\n");
    TextCursor& r = *host.cursor();
    r.replaceSelection("x");
    host.undoStack()->undo();
    r.setCaretPos({0, 1});
    r.setCaretPos({0, 0});
    EXPECT_EQ(linesOf(host), std::vector<std::string>({"a", "b"}));
    host.undoStack()->redo();
    EXPECT_EQ(linesOf(host), std::vector<std::string>({"xa", "b "}));
    host.undoStack()->undo();
    EXPECT_EQ(linesOf(host), std::vector<std::string>({"a", "b "}));
}

} // namespace kavro::document
