// Randomized check of section upkeep: line inserts and deletes aimed at section boundaries and the
// document's ends, folding, undo and redo, with the rows compared against a fresh layout walk and every
// copy of a tree compared against its original after each step.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "editor/model/line_store.h"
#include "editor/model/range.h"
#include "editor/model/sections.h"
#include "model_checks.h"
#include "test_host.h"

namespace {

// The tree with fold states, one node per entry in pre-order; a child whose Parent is not the node it
// hangs under shows as such.
void DumpTree(const TLXSynMemoSection* s, std::ostringstream& out, std::set<const TLXSynMemoSection*>* nodes)
{
    out << s->Level << ":" << s->FirstLine << ".." << s->LastLine << (s->Collapsed ? "C " : " ");
    if (nodes != nullptr)
        nodes->insert(s);
    for (const TLXSynMemoSection* c : s->Children) {
        if (c->Parent() != s)
            out << "(wrong parent) ";
        DumpTree(c, out, nodes);
    }
}

std::string DumpTree(const TLXSynMemoSection* root, std::set<const TLXSynMemoSection*>* nodes = nullptr)
{
    std::ostringstream out;
    DumpTree(root, out, nodes);
    return out.str();
}

// A copy of a root equals it, shares no node with it, and starts with no holder.
std::string CheckClone(TLXSMSectionClone* root)
{
    root->Materialize();
    std::set<const TLXSynMemoSection*> originals;
    std::set<const TLXSynMemoSection*> copies;
    const std::string expected = DumpTree(root, &originals);
    TLXSMSectionClone* copy = root->Clone();
    std::string err;
    if (copy->RefCount != 0)
        err += "copy has holders; ";
    if (copy->Parent() != nullptr)
        err += "copy has a parent; ";
    const std::string got = DumpTree(copy, &copies);
    if (got != expected)
        err += "copy " + got + " differs from " + expected + "; ";
    for (const TLXSynMemoSection* node : copies)
        if (originals.count(node) != 0)
            err += "copy shares a node; ";
    copy->AddRef();
    TLXSMSectionClone::Release(copy);
    return err;
}

// Short sections nested up to four deep, half of them collapsed; those still open at the end are closed by
// lines the load adds.
std::string RandomDocument(std::mt19937& rng, int lineCount)
{
    std::string text;
    std::vector<int> open; // first line of each open section
    for (int i = 0; i < lineCount; ++i) {
        const unsigned r = rng() % 10;
        if (r < 3 && open.size() < 4) {
            text += rng() % 2 == 0 ? "{<-}" : "{<+}";
            open.push_back(i);
        } else if (r < 7 && !open.empty() && open.back() < i) {
            text += "{>>}";
            open.pop_back();
        }
        text += "l" + std::to_string(i) + "\r\n";
    }
    return text;
}

// A line the edits like to hit: a section's first or last line or one next to them, the first or the
// last line of the document, or any line.
int AimedLine(std::mt19937& rng, TTestHost& host)
{
    // Sections around a few lines, found as the editor finds them: walking the whole tree would settle the
    // moves still due below sections, which the steps are to run into.
    const int count = host.Lines()->Count();
    std::vector<const TLXSynMemoSection*> sections;
    for (int k = 0; k < 4; ++k) {
        const TLXSynMemoSection* s =
            host.Sections()->SectionOfLine(static_cast<int>(rng() % static_cast<unsigned>(count)));
        if (s->Level > 0)
            sections.push_back(s);
    }
    int line = static_cast<int>(rng() % static_cast<unsigned>(count));
    const unsigned kind = rng() % 8;
    if (kind < 4 && !sections.empty()) {
        const TLXSynMemoSection* s = sections[rng() % sections.size()];
        line = (kind % 2 == 0 ? s->FirstLine : s->LastLine) + (kind < 2 ? 0 : (rng() % 2 == 0 ? 1 : -1));
    } else if (kind == 4) {
        line = 0;
    } else if (kind == 5) {
        line = count - 1;
    }
    return std::clamp(line, 0, count - 1);
}

TPoint AimedPoint(std::mt19937& rng, TTestHost& host)
{
    const int y = AimedLine(rng, host);
    const int length = static_cast<int>(host.Lines()->Get(y).size());
    const unsigned kind = rng() % 3;
    return {kind == 0 ? 0 : kind == 1 ? length : static_cast<int>(rng() % static_cast<unsigned>(length + 1)), y};
}

const std::vector<std::string> kTexts = {"\r\n", "\r\n", "\r\n\r\n\r\n", "x", "", "", "y\r\nz"};

// Every root that undo or redo items hold other than the live one, the items of a redo step included.
std::set<TLXSMSectionClone*> HeldSnapshots(const TLXSynMemoRange& r, const TLXSMSectionClone* live)
{
    std::set<TLXSMSectionClone*> out;
    for (const auto& item : r.UndoItems())
        out.insert(item->Sections);
    for (const auto& redo : r.RedoItems()) {
        out.insert(redo->Sections);
        if (redo->Step != nullptr)
            out.insert(redo->Step->Sections);
    }
    out.erase(const_cast<TLXSMSectionClone*>(live));
    out.erase(nullptr);
    return out;
}

// A root that is no longer the live one never changes again, however the live tree moves and folds:
// each is compared with its tree as it was when it was last live, or when first seen for one that was
// live only inside a step. Between steps the watch holds a reference of its own on the roots it keeps,
// so that none of them is freed and its address reused by a new root during a step; it lets go before
// the reference counts are checked. The last live root needs no reference: as long as an item holds it,
// it was never freed.
class TSnapshotWatch {
public:
    ~TSnapshotWatch() { LetGo(); }

    std::string Check(TTestHost& host)
    {
        std::string err;
        TLXSMSectionClone* live = host.Sections()->Root();
        const std::set<TLXSMSectionClone*> held = HeldSnapshots(*host.Range(), live);
        const auto compare = [&](TLXSMSectionClone* root, const std::string& tree) {
            root->Materialize();
            if (DumpTree(root) != tree)
                err += "a snapshot became " + DumpTree(root) + " from " + tree + "; ";
        };
        if (FLast != nullptr && FLast != live && held.count(FLast) != 0)
            compare(FLast, FLastTree);
        for (const auto& [root, tree] : FKept)
            if (root != live)
                compare(root, tree);
        LetGo();
        for (TLXSMSectionClone* root : held) {
            root->Materialize();
            FKept[root] = DumpTree(root);
        }
        FLast = host.Sections()->Root();
        FLastTree = DumpTree(FLast);
        return err;
    }

    // Takes a reference on every kept root, once the counts have been checked.
    void Hold()
    {
        for (const auto& entry : FKept)
            entry.first->AddRef();
        FHolding = true;
    }

private:
    void LetGo()
    {
        if (FHolding)
            for (const auto& entry : FKept)
                TLXSMSectionClone::Release(entry.first);
        FHolding = false;
        FKept.clear();
    }

    std::map<TLXSMSectionClone*, std::string> FKept;
    bool FHolding = false;
    TLXSMSectionClone* FLast = nullptr;
    std::string FLastTree;
};

std::string SectionName(const TLXSynMemoSection* s)
{
    return s == nullptr ? std::string("-")
                        : std::to_string(s->Level) + ":" + std::to_string(s->FirstLine) + ".." +
            std::to_string(s->LastLine) + (s->Collapsed ? "C" : "");
}

// What the editor reads of the tree, one question at a time and never the whole tree at once: the
// sections from the first line's one on to the end by NextSection, or from the last line's one back to
// the start by PrevSection (whichever first), then for every line (asked in a random order) its
// innermost section and the line's role in it.
std::string SectionsAsRead(TTestHost& host, std::mt19937& rng)
{
    TLXSynMemoSections& sections = *host.Sections();
    const int count = host.Lines()->Count();
    std::string forward;
    std::string backward;
    const auto readForward = [&] {
        for (TLXSynMemoSection* s = sections.NextSection(sections.SectionOfLine(0)); s != nullptr;
             s = sections.NextSection(s))
            forward += SectionName(s) + " ";
    };
    const auto readBackward = [&] {
        for (TLXSynMemoSection* s = sections.PrevSection(sections.SectionOfLine(count - 1)); s != nullptr;
             s = sections.PrevSection(s))
            backward += SectionName(s) + " ";
    };
    if (rng() % 2 == 0) {
        readForward();
        readBackward();
    } else {
        readBackward();
        readForward();
    }
    std::vector<int> lines(static_cast<std::size_t>(count));
    for (int line = 0; line < count; ++line)
        lines[static_cast<std::size_t>(line)] = line;
    std::shuffle(lines.begin(), lines.end(), rng);
    std::vector<std::string> rows(static_cast<std::size_t>(count));
    for (int line : lines)
        rows[static_cast<std::size_t>(line)] = SectionName(sections.SectionOfLine(line)) + " " +
            std::to_string(static_cast<int>(sections.LineRole(line))) + "; ";
    std::string out;
    for (const std::string& row : rows)
        out += row;
    return out + "| " + forward + "| " + backward;
}

// The same from the settled tree by a plain walk: sections in pre-order, each line's innermost section the
// last one in that order to contain it.
std::string SectionsSettled(TTestHost& host)
{
    std::vector<const TLXSynMemoSection*> order;
    const auto walk = [&](const auto& self, const TLXSynMemoSection* s) -> void {
        order.push_back(s);
        for (const TLXSynMemoSection* c : s->Children)
            self(self, c);
    };
    walk(walk, host.Sections()->Root());
    const int count = host.Lines()->Count();
    const auto innermost = [&](int line) {
        std::size_t k = 0;
        for (std::size_t i = 1; i < order.size(); ++i)
            if (order[i]->FirstLine <= line && line <= order[i]->LastLine)
                k = i;
        return k;
    };
    std::string out;
    for (int line = 0; line < count; ++line) {
        const TLXSynMemoSection* s = order[innermost(line)];
        TLXLineRole role = TLXLineRole::Inner;
        if (s->Level > 0 && line == s->FirstLine)
            role = s->Collapsed ? TLXLineRole::CollapsedOpener : TLXLineRole::Opener;
        else if (s->Level > 0 && line == s->LastLine)
            role = TLXLineRole::Closer;
        out += SectionName(s) + " " + std::to_string(static_cast<int>(role)) + "; ";
    }
    out += "| ";
    for (std::size_t i = innermost(0) + 1; i < order.size(); ++i)
        out += SectionName(order[i]) + " ";
    out += "| ";
    for (std::size_t i = innermost(count - 1); i > 1; --i)
        out += SectionName(order[i - 1]) + " ";
    return out;
}

struct TRedoShapes {
    std::string AfterRedo;
    std::string UndoneStep;
};

} // namespace

TEST(SectionsRandom, RowsFollowLineShiftsAndCopiesEqualTheirOriginals)
{
    for (unsigned seed : {3u, 17u, 29u, 43u, 61u, 89u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        TTestHost host;
        LoadText(host, RandomDocument(rng, 100));
        TLXSynMemoRange& r = *host.Range();
        TLXSynMemoSections& sections = *host.Sections();
        // The tree's shape before each undo step, oldest first, and what each redo brings back.
        std::vector<std::string> shapes;
        std::vector<TRedoShapes> redoShapes;
        TSnapshotWatch watch;
        const auto edit = [&] {
            TPoint s = AimedPoint(rng, host);
            TPoint e = rng() % 2 == 0 ? s : AimedPoint(rng, host);
            if (PointBefore(e, s))
                std::swap(s, e);
            r.SetSelection(s, e);
            shapes.push_back(TreeShape(host));
            r.ReplaceSelection(kTexts[rng() % kTexts.size()]);
            redoShapes.clear();
        };
        for (int step = 0; step < 300; ++step) {
            const unsigned op = rng() % 18;
            const int count = host.Lines()->Count();
            if (op < 6) {
                edit();
            } else if (op == 6) {
                // Several shifts before the layout is asked for again.
                TLXUpdateBracket bracket(host.Lines());
                for (int k = 0; k < 3; ++k)
                    edit();
                bracket.Close();
            } else if (op == 7 || op == 8) {
                sections.Collapse(AimedLine(rng, host), rng() % 3 == 0, rng() % 4 == 0);
            } else if (op == 9) {
                sections.Expand(AimedLine(rng, host), rng() % 3 == 0, rng() % 2 == 0);
            } else if ((op == 10 || op == 11) && r.CanUndo()) {
                const std::string current = TreeShape(host);
                r.Undo();
                ASSERT_FALSE(shapes.empty());
                EXPECT_EQ(TreeShape(host), shapes.back()) << "undo at step " << step;
                redoShapes.push_back({current, shapes.back()});
                shapes.pop_back();
            } else if (op == 12 && r.CanRedo()) {
                r.Redo();
                ASSERT_FALSE(redoShapes.empty());
                EXPECT_EQ(TreeShape(host), redoShapes.back().AfterRedo) << "redo at step " << step;
                shapes.push_back(redoShapes.back().UndoneStep);
                redoShapes.pop_back();
            } else if (op == 13 && count > 1) {
                const int a = AimedLine(rng, host);
                const int b = AimedLine(rng, host);
                sections.AddSection(std::min(a, b), std::max(a, b), rng() % 2 == 0);
            } else if (op == 14) {
                sections.RemoveSection(AimedLine(rng, host), rng() % 4 == 0);
            } else if (op >= 15) {
                // Lines straight through the line store, hidden ones too, which an edit at the caret never
                // reaches. The steps on the undo stack would no longer fit the text, so they go; a
                // snapshot held meanwhile must come out of the change untouched.
                r.ClearUndo();
                shapes.clear();
                redoShapes.clear();
                TLXSMSectionClone* held = sections.Root();
                held->AddRef();
                const std::string snapshot = DumpTree(held);
                {
                    TLXUpdateBracket bracket(host.Lines());
                    const int times = 1 + static_cast<int>(rng() % 3);
                    for (int k = 0; k < times; ++k) {
                        const int n = host.Lines()->Count();
                        const int at = rng() % 4 == 0 ? n : AimedLine(rng, host);
                        const int many = 1 + static_cast<int>(rng() % 3);
                        if (rng() % 2 == 0 || at >= n)
                            host.Lines()->InsertLines(at, many);
                        else if (n > 1)
                            host.Lines()->DeleteLines(at, std::min({many, n - at, n - 1}));
                    }
                    bracket.Close();
                }
                held->Materialize();
                EXPECT_EQ(DumpTree(held), snapshot) << "step " << step;
                TLXSMSectionClone::Release(held);
            }
            // The undo stack keeps the newest steps only.
            while (shapes.size() > r.UndoItems().size())
                shapes.erase(shapes.begin());

            {
                const std::string read = SectionsAsRead(host, rng);
                ASSERT_EQ(read, SectionsSettled(host)) << "step " << step;
            }
            ASSERT_EQ(watch.Check(host), "") << "step " << step;
            ASSERT_EQ(CheckSectionTree(host), "") << "step " << step;
            ASSERT_EQ(CheckLayout(host), "") << "step " << step;
            ASSERT_EQ(CheckReferenceCounts(host), "") << "step " << step;
            ASSERT_EQ(CheckClone(sections.Root()), "") << "step " << step;
            for (const auto& item : r.UndoItems())
                ASSERT_EQ(CheckClone(item->Sections), "") << "step " << step;
            for (const auto& item : r.RedoItems())
                ASSERT_EQ(CheckClone(item->Sections), "") << "step " << step;
            watch.Hold();
        }
    }
}

// Moves of whole subtrees are settled lazily, as walks down the tree reach them. Here many steps run
// between two looks at the whole tree, so that removing, adding, copying, folding and undoing meet
// sections whose moves are still due; every look then compares what each line reads with the settled
// tree, and the rows with a fresh walk.
TEST(SectionsRandom, MovesStillDueBelowSectionsReachEveryReader)
{
    for (unsigned seed : {5u, 23u, 71u, 97u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        TTestHost host;
        LoadText(host, RandomDocument(rng, 200));
        TLXSynMemoRange& r = *host.Range();
        TLXSynMemoSections& sections = *host.Sections();
        for (int step = 0; step < 400; ++step) {
            const unsigned op = rng() % 14;
            if (op < 7) {
                TPoint s = AimedPoint(rng, host);
                TPoint e = rng() % 3 == 0 ? AimedPoint(rng, host) : s;
                if (PointBefore(e, s))
                    std::swap(s, e);
                r.SetSelection(s, e);
                r.ReplaceSelection(kTexts[rng() % kTexts.size()]);
            } else if (op == 7) {
                sections.RemoveSection(AimedLine(rng, host), rng() % 2 == 0);
            } else if (op == 8 && host.Lines()->Count() > 1) {
                const int a = AimedLine(rng, host);
                const int b = AimedLine(rng, host);
                sections.AddSection(std::min(a, b), std::max(a, b), rng() % 2 == 0);
            } else if (op == 9) {
                sections.Collapse(AimedLine(rng, host), rng() % 2 == 0, rng() % 4 == 0);
            } else if (op == 10) {
                sections.Expand(AimedLine(rng, host), rng() % 2 == 0, rng() % 2 == 0);
            } else if (op == 11 && r.CanUndo()) {
                r.Undo();
            } else if (op == 12 && r.CanRedo()) {
                r.Redo();
            }
            if (step % 20 == 19) {
                const std::string read = SectionsAsRead(host, rng);
                ASSERT_EQ(read, SectionsSettled(host)) << "step " << step;
                ASSERT_EQ(CheckSectionTree(host), "") << "step " << step;
                ASSERT_EQ(CheckLayout(host), "") << "step " << step;
            }
        }
    }
}
