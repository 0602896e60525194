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
    const int y = static_cast<int>(rng() % plain.Lines.size());
    const int x = static_cast<int>(rng() % (plain.Lines[static_cast<std::size_t>(y)].size() + 1));
    return {x, y};
}

struct TSnapshot {
    std::string Text;
    std::string Shape;
};

void CheckAll(TTestHost& host, const TPlain& plain, int step)
{
    ASSERT_EQ(host.PlainText(), plain.Joined()) << "step " << step;
    ASSERT_EQ(host.Range()->CaretPos(), plain.Caret) << "step " << step;
    ASSERT_EQ(CheckSectionTree(host), "") << "step " << step;
    ASSERT_EQ(CheckLayout(host), "") << "step " << step;
    ASSERT_EQ(CheckTokens(host), "") << "step " << step;
    ASSERT_EQ(CheckReferenceCounts(host), "") << "step " << step;
}

} // namespace

TEST(ModelRandom, EditsSectionsUndoAndRedoAgreeWithAPlainModel)
{
    for (unsigned seed : {11u, 23u, 37u, 41u, 59u, 67u, 71u, 83u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        TTestHost host;
        TPlain plain;
        std::string initial;
        for (int i = 0; i < 30; ++i) {
            std::string line = RandomText(rng, 4);
            line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
            line.erase(std::remove(line.begin(), line.end(), '\n'), line.end());
            plain.Lines.push_back(line);
            initial += line + "\r\n";
        }
        LoadText(host, initial);
        TLXSynMemoRange& r = *host.Range();
        std::vector<TSnapshot> before;
        // The states that redo brings back, newest last; only right after undos and redos, since a trim
        // of a line the caret leaves is no step and stays as it is when a step is redone.
        std::vector<TSnapshot> undone;
        for (int step = 0; step < 250; ++step) {
            // After an undo, undo and redo often follow each other.
            const unsigned op = !undone.empty() && rng() % 2 == 0 ? 10u : static_cast<unsigned>(rng() % 14);
            const int count = host.Lines()->Count();
            if (op != 10)
                undone.clear();
            if (op == 10 && !undone.empty() && rng() % 2 == 0) {
                ASSERT_TRUE(r.CanRedo());
                before.push_back({plain.Joined(), TreeShape(host)});
                r.Redo();
                ASSERT_EQ(host.PlainText(), undone.back().Text) << "redo at step " << step;
                ASSERT_EQ(TreeShape(host), undone.back().Shape) << "redo at step " << step;
                undone.pop_back();
                plain.Lines.clear();
                for (int i = 0; i < host.Lines()->Count(); ++i)
                    plain.Lines.emplace_back(host.Lines()->Get(i));
                plain.Caret = r.CaretPos();
            } else if (op < 5) {
                TPoint s = RandomPoint(rng, plain);
                TPoint e = rng() % 3 == 0 ? s : RandomPoint(rng, plain);
                if (PointBefore(e, s))
                    std::swap(s, e);
                const std::string text = RandomText(rng, 5);
                r.SetSelection(s, e);
                before.push_back({plain.Joined(), TreeShape(host)});
                if (before.size() > 100)
                    before.erase(before.begin());
                r.ReplaceSelection(text);
                plain.Edit(s, e, text);
            } else if (op == 5) {
                r.ResetSelection();
                const TPoint p = RandomPoint(rng, plain);
                r.SetCaretPos(p);
                plain.MoveCaret(p);
            } else if (op == 6 && count > 1) {
                int a = static_cast<int>(rng() % static_cast<unsigned>(count));
                int b = static_cast<int>(rng() % static_cast<unsigned>(count));
                host.Sections()->AddSection(std::min(a, b), std::max(a, b), rng() % 2 == 0);
            } else if (op == 7) {
                host.Sections()->RemoveSection(static_cast<int>(rng() % static_cast<unsigned>(count)), rng() % 2 == 0);
            } else if (op == 8) {
                host.Sections()->Collapse(static_cast<int>(rng() % static_cast<unsigned>(count)), rng() % 2 == 0,
                                          rng() % 2 == 0);
            } else if (op == 9) {
                host.Sections()->Expand(static_cast<int>(rng() % static_cast<unsigned>(count)), rng() % 2 == 0,
                                        rng() % 2 == 0);
            } else if (op == 10 && r.CanUndo()) {
                undone.push_back({plain.Joined(), TreeShape(host)});
                r.Undo();
                ASSERT_EQ(host.PlainText(), before.back().Text) << "undo at step " << step;
                ASSERT_EQ(TreeShape(host), before.back().Shape) << "undo at step " << step;
                plain.Lines.clear();
                std::string all = before.back().Text;
                before.pop_back();
                plain.Replace({0, 0}, {0, 0}, "");
                plain.Lines = {""};
                plain.Replace({0, 0}, {0, 0}, all);
                plain.Caret = r.CaretPos();
            } else if (op >= 11) {
                // Section commands that record undo steps; the plain model takes over their text.
                TPoint s = RandomPoint(rng, plain);
                TPoint e = rng() % 2 == 0 ? s : RandomPoint(rng, plain);
                if (PointBefore(e, s))
                    std::swap(s, e);
                r.SetSelection(s, e);
                const TSnapshot snapshot{plain.Joined(), TreeShape(host)};
                const TLXSynMemoUndoItem* newest = r.CanUndo() ? r.UndoItems().back().get() : nullptr;
                if (op == 11)
                    r.CreateSectionFromSelection();
                else
                    r.RemoveSectionAtCaret(rng() % 2 == 0);
                if (r.CanUndo() && r.UndoItems().back().get() != newest) {
                    before.push_back(snapshot);
                    if (before.size() > 100)
                        before.erase(before.begin());
                }
                plain.Lines.clear();
                for (int i = 0; i < host.Lines()->Count(); ++i)
                    plain.Lines.emplace_back(host.Lines()->Get(i));
                plain.Caret = r.CaretPos();
            }
            CheckAll(host, plain, step);
            if (HasFatalFailure())
                return;
        }
        // Undo everything that is left, checking each step back.
        while (r.CanUndo()) {
            ASSERT_FALSE(before.empty());
            r.Undo();
            ASSERT_EQ(host.PlainText(), before.back().Text);
            ASSERT_EQ(TreeShape(host), before.back().Shape);
            before.pop_back();
            ASSERT_EQ(CheckSectionTree(host), "");
            ASSERT_EQ(CheckLayout(host), "");
            ASSERT_EQ(CheckTokens(host), "");
            ASSERT_EQ(CheckReferenceCounts(host), "");
        }
    }
}
