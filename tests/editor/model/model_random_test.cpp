// Randomized model check: random edits, caret moves and section operations against a plain string
// model, with every invariant and incremental result checked after each step, then undone step by step.
#include <gtest/gtest.h>

#include <random>

#include "editor/model/line_store.h"
#include "editor/model/range.h"
#include "editor/model/sections.h"
#include "model_checks.h"
#include "test_host.h"

namespace {

// Characters that exercise the tokenizer's comment carry, and blanks and tabs that the silent trim of a
// line the caret leaves takes away (the plain model trims the same line).
const std::vector<std::string> kPieces = {"ld",  "a",  ",", "(ix+5)", ";c", "{",  "}",    "/*", "*/", "\"s",
                                          "#1F", "12", "x", " ",      "  ", "\t", "\r\n", "\r", "\n"};

std::string RandomText(std::mt19937& rng, int maxPieces)
{
    std::string text;
    const int n = static_cast<int>(rng() % static_cast<unsigned>(maxPieces + 1));
    for (int i = 0; i < n; ++i)
        text += kPieces[rng() % kPieces.size()];
    return text;
}

// The plain model: lines as strings, edits as substring replacement, and the caret, whose line loses its
// trailing blanks and control characters when the caret leaves it.
struct TPlain {
    std::vector<std::string> Lines;
    TPoint Caret;

    void TrimLine(int y)
    {
        std::string& line = Lines[static_cast<std::size_t>(y)];
        while (!line.empty() && static_cast<unsigned char>(line.back()) <= 32)
            line.pop_back();
    }
    // An edit with the caret at the selection's end: the caret goes to the end of the new text, and the
    // first edited line is left when the caret stood on it and ends up on another.
    void Edit(TPoint s, TPoint e, const std::string& text)
    {
        Replace(s, e, text);
        TPoint end = s;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' || text[i] == '\n') {
                if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                    ++i;
                end = TPoint{0, end.Y + 1};
            } else {
                ++end.X;
            }
        }
        if (e.Y == s.Y && end.Y != s.Y)
            TrimLine(s.Y);
        Caret = end;
    }
    void MoveCaret(TPoint p)
    {
        if (p.Y != Caret.Y)
            TrimLine(Caret.Y);
        Caret = p;
    }

    std::string Joined() const
    {
        std::string out;
        for (std::size_t i = 0; i < Lines.size(); ++i)
            out += (i ? "\n" : "") + Lines[i];
        return out;
    }
    std::size_t Offset(TPoint p) const
    {
        std::size_t o = 0;
        for (int y = 0; y < p.Y; ++y)
            o += Lines[static_cast<std::size_t>(y)].size() + 1;
        return o + static_cast<std::size_t>(p.X);
    }
    void Replace(TPoint s, TPoint e, const std::string& text)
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
        std::string all = Joined();
        all.replace(Offset(s), Offset(e) - Offset(s), normal);
        Lines.clear();
        std::size_t start = 0;
        for (;;) {
            const std::size_t nl = all.find('\n', start);
            Lines.push_back(all.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
            if (nl == std::string::npos)
                break;
            start = nl + 1;
        }
    }
};

TPoint RandomPoint(std::mt19937& rng, const TPlain& plain)
{
    if (plain.Lines.empty())
        return {0, 0};
    const int y = static_cast<int>(rng() % plain.Lines.size());
    const int x = static_cast<int>(rng() % (plain.Lines[static_cast<std::size_t>(y)].size() + 1));
    return {x, y};
}

// Everything an undo or a redo is to give back exactly.
struct TSnapshot {
    std::string Text;
    std::string Shape;
    int LineCount = 0;
    TPoint Caret, SelStart, SelEnd;
};

TSnapshot SnapshotOf(TTestHost& host)
{
    const TLXSynMemoRange& r = *host.Range();
    return {host.PlainText(), TreeShape(host), host.Lines()->Count(), r.CaretPos(), r.SelStart(), r.SelEnd()};
}

void ExpectState(TTestHost& host, const TSnapshot& expected, const std::string& what)
{
    const TSnapshot now = SnapshotOf(host);
    ASSERT_EQ(now.Text, expected.Text) << what;
    ASSERT_EQ(now.LineCount, expected.LineCount) << what;
    ASSERT_EQ(now.Shape, expected.Shape) << what;
    ASSERT_EQ(now.Caret, expected.Caret) << what;
    ASSERT_EQ(now.SelStart, expected.SelStart) << what;
    ASSERT_EQ(now.SelEnd, expected.SelEnd) << what;
}

void CheckAll(TTestHost& host, const TPlain& plain, int step)
{
    ASSERT_EQ(host.PlainText(), plain.Joined()) << "step " << step;
    if (host.Lines()->Count() > 0)
        ASSERT_EQ(host.Range()->CaretPos(), plain.Caret) << "step " << step;
    ASSERT_EQ(CheckSectionTree(host), "") << "step " << step;
    ASSERT_EQ(CheckLayout(host), "") << "step " << step;
    ASSERT_EQ(CheckTokens(host), "") << "step " << step;
    ASSERT_EQ(CheckReferenceCounts(host), "") << "step " << step;
}

// The plain model takes over the document's lines and caret after an undo or redo, which the snapshots
// have checked.
void Adopt(TPlain& plain, TTestHost& host)
{
    plain.Lines.clear();
    for (int i = 0; i < host.Lines()->Count(); ++i)
        plain.Lines.emplace_back(host.Lines()->Get(i));
    plain.Caret = host.Range()->CaretPos();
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
        TTestHost host;
        TPlain plain;
        std::string initial;
        for (int i = 0; i < (startsEmpty ? 0 : 30); ++i) {
            std::string line = RandomText(rng, 4);
            line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
            line.erase(std::remove(line.begin(), line.end(), '\n'), line.end());
            plain.Lines.push_back(line);
            initial += line + "\r\n";
        }
        LoadText(host, initial);
        TLXSynMemoRange& r = *host.Range();
        // The state before each step that undo can take back, newest last.
        std::vector<TSnapshot> before;
        // For each step that redo can bring back, newest last: the state before its undo, and the state
        // its undo gave, which its next undo gives again.
        std::vector<std::pair<TSnapshot, TSnapshot>> undone;
        for (int step = 0; step < 300; ++step) {
            // Undo and redo are frequent, and a redo often waits for a few other operations.
            const unsigned pick = static_cast<unsigned>(rng() % 20);
            const unsigned op = pick >= 14 ? (pick % 2 == 0 ? 10u : 15u) : pick;
            const int count = host.Lines()->Count();
            const TLXSynMemoUndoItem* newest = r.CanUndo() ? r.UndoItems().back().get() : nullptr;
            TSnapshot snapshot = SnapshotOf(host);
            bool replayed = false;
            if (op == 15) {
                if (r.CanRedo()) {
                    ASSERT_FALSE(undone.empty());
                    r.Redo();
                    ExpectState(host, undone.back().first, "redo at step " + std::to_string(step));
                    before.push_back(undone.back().second);
                    undone.pop_back();
                    Adopt(plain, host);
                }
                replayed = true;
            } else if (op == 10) {
                if (r.CanUndo()) {
                    ASSERT_FALSE(before.empty());
                    r.Undo();
                    ExpectState(host, before.back(), "undo at step " + std::to_string(step));
                    undone.emplace_back(snapshot, before.back());
                    before.pop_back();
                    Adopt(plain, host);
                }
                replayed = true;
            } else if (op < 5) {
                TPoint s = RandomPoint(rng, plain);
                TPoint e = rng() % 3 == 0 ? s : RandomPoint(rng, plain);
                if (PointBefore(e, s))
                    std::swap(s, e);
                const std::string text = RandomText(rng, 5);
                if (count > 0)
                    r.SetSelection(s, e);
                snapshot = SnapshotOf(host);
                r.ReplaceSelection(text);
                if (plain.Lines.empty())
                    plain.Lines.emplace_back();
                plain.Edit(s, e, text);
            } else if (op == 5) {
                r.ResetSelection();
                const TPoint p = RandomPoint(rng, plain);
                if (count > 0) {
                    r.SetCaretPos(p);
                    plain.MoveCaret(p);
                }
            } else if (op == 6 && count > 1) {
                int a = static_cast<int>(rng() % static_cast<unsigned>(count));
                int b = static_cast<int>(rng() % static_cast<unsigned>(count));
                host.Sections()->AddSection(std::min(a, b), std::max(a, b), rng() % 2 == 0);
            } else if (op == 7 && count > 0) {
                host.Sections()->RemoveSection(static_cast<int>(rng() % static_cast<unsigned>(count)), rng() % 2 == 0);
            } else if (op == 8 && count > 0) {
                host.Sections()->Collapse(static_cast<int>(rng() % static_cast<unsigned>(count)), rng() % 2 == 0,
                                          rng() % 2 == 0);
            } else if (op == 9 && count > 0) {
                host.Sections()->Expand(static_cast<int>(rng() % static_cast<unsigned>(count)), rng() % 2 == 0,
                                        rng() % 2 == 0);
            } else if (op >= 11 && op < 14 && count > 0) {
                // Section commands that record undo steps; the plain model takes over their text.
                TPoint s = RandomPoint(rng, plain);
                TPoint e = rng() % 2 == 0 ? s : RandomPoint(rng, plain);
                if (PointBefore(e, s))
                    std::swap(s, e);
                r.SetSelection(s, e);
                snapshot = SnapshotOf(host);
                newest = r.CanUndo() ? r.UndoItems().back().get() : nullptr;
                if (op == 11)
                    r.CreateSectionFromSelection();
                else
                    r.RemoveSectionAtCaret(rng() % 2 == 0);
                Adopt(plain, host);
            }
            if (!replayed && r.CanUndo() && r.UndoItems().back().get() != newest) {
                // A new step: it takes the state before it, and nothing can be redone any more.
                ASSERT_FALSE(r.CanRedo()) << "step " << step;
                undone.clear();
                before.push_back(snapshot);
                if (before.size() > static_cast<std::size_t>(r.UndoLimit()))
                    before.erase(before.begin());
            }
            ASSERT_EQ(r.RedoItems().size(), undone.size()) << "step " << step;
            CheckAll(host, plain, step);
            if (HasFatalFailure())
                return;
        }
        // Undo everything that is left, checking each step back, then redo it all and undo it again.
        for (int round = 0; round < 2; ++round) {
            while (r.CanUndo()) {
                ASSERT_FALSE(before.empty());
                undone.emplace_back(SnapshotOf(host), before.back());
                r.Undo();
                ExpectState(host, before.back(), "undo at the end");
                before.pop_back();
                ASSERT_EQ(CheckSectionTree(host), "");
                ASSERT_EQ(CheckLayout(host), "");
                ASSERT_EQ(CheckTokens(host), "");
                ASSERT_EQ(CheckReferenceCounts(host), "");
            }
            while (round == 0 && r.CanRedo()) {
                r.Redo();
                ExpectState(host, undone.back().first, "redo at the end");
                before.push_back(undone.back().second);
                undone.pop_back();
                ASSERT_EQ(CheckSectionTree(host), "");
                ASSERT_EQ(CheckReferenceCounts(host), "");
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
        TTestHost host;
        TLXSynMemoRange& r = *host.Range();
        if (typed) {
            LoadText(host, "");
            r.ReplaceSelection("a ");
        } else {
            LoadText(host, "a ");
        }
        const std::string treeBefore = TreeShape(host);
        r.SetCaretPos({0, 0});
        r.ReplaceSelection("\r\n");
        r.SetCaretPos({1, 1});
        r.DeleteForward();
        r.Undo();
        r.SetCaretPos({1, 0});
        r.Redo();
        r.Undo();
        r.Undo();
        EXPECT_EQ(LinesOf(host), std::vector<std::string>({"a "}));
        EXPECT_EQ(TreeShape(host), treeBefore);
        EXPECT_EQ(CheckSectionTree(host), "");
        if (typed) {
            r.Undo();
            EXPECT_EQ(host.Lines()->Count(), 0);
            EXPECT_EQ(CheckSectionTree(host), "");
        }
    }
}

// A redo gives back the state before its undo also on lines outside the step: here a blank that the
// caret trimmed off another line while the redo waited.
TEST(ModelRandom, RedoPutsBackBlanksTrimmedWhileItWaited)
{
    TTestHost host;
    LoadText(host, "a\r\nb \r\n");
    TLXSynMemoRange& r = *host.Range();
    r.ReplaceSelection("x");
    r.Undo();
    r.SetCaretPos({0, 1});
    r.SetCaretPos({0, 0});
    EXPECT_EQ(LinesOf(host), std::vector<std::string>({"a", "b"}));
    r.Redo();
    EXPECT_EQ(LinesOf(host), std::vector<std::string>({"xa", "b "}));
    r.Undo();
    EXPECT_EQ(LinesOf(host), std::vector<std::string>({"a", "b "}));
}
