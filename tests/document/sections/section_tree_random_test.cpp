// Randomized check of section upkeep: line inserts and deletes aimed at section boundaries and the
// document's ends, folding, undo and redo, with the rows compared against a fresh layout walk and every
// copy of a tree compared against its original after each step.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "document/line_store.h"
#include "document/model_checks.h"
#include "document/sections/section_tree.h"
#include "document/test_host.h"
#include "document/text_cursor.h"

namespace kavro::document {

namespace {

// The tree with fold states, one node per entry in pre-order; a child whose Parent is not the node it
// hangs under shows as such.
void dumpTree(const Section* s, std::ostringstream& out, std::set<const Section*>* nodes)
{
    out << s->level << ":" << SectionTree::firstLineOf(s) << ".." << SectionTree::lastLineOf(s)
        << (s->collapsed ? "C " : " ");
    if (nodes != nullptr)
        nodes->insert(s);
    for (const Section* c : s->children) {
        if (c->parent() != s)
            out << "(wrong parent) ";
        dumpTree(c, out, nodes);
    }
}

std::string dumpTree(const Section* root, std::set<const Section*>* nodes = nullptr)
{
    std::ostringstream out;
    dumpTree(root, out, nodes);
    return out.str();
}

// A copy of a root equals it, shares no node with it, and starts with no holder.
std::string checkClone(SectionRoot* root)
{
    root->makeCurrent();
    std::set<const Section*> originals;
    std::set<const Section*> copies;
    const std::string expected = dumpTree(root, &originals);
    SectionRoot* copy = root->clone();
    std::string err;
    if (copy->refCount != 0)
        err += "copy has holders; ";
    if (copy->parent() != nullptr)
        err += "copy has a parent; ";
    const std::string got = dumpTree(copy, &copies);
    if (got != expected)
        err += "copy " + got + " differs from " + expected + "; ";
    for (const Section* node : copies)
        if (originals.count(node) != 0)
            err += "copy shares a node; ";
    copy->addRef();
    SectionRoot::release(copy);
    return err;
}

// Short sections nested up to four deep, half of them collapsed; those still open at the end are closed by
// lines the load adds.
std::string randomDocument(std::mt19937& rng, int lineCount)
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
int aimedLine(std::mt19937& rng, TestHost& host)
{
    // Sections around a few lines, found as the editor finds them: walking the whole tree would settle the
    // moves still due below sections, which the steps are to run into.
    const int count = host.lines()->lineCount();
    std::vector<const Section*> sections;
    for (int k = 0; k < 4; ++k) {
        const Section* s = host.sections()->sectionOfLine(static_cast<int>(rng() % static_cast<unsigned>(count)));
        if (s->level > 0)
            sections.push_back(s);
    }
    int line = static_cast<int>(rng() % static_cast<unsigned>(count));
    const unsigned kind = rng() % 8;
    if (kind < 4 && !sections.empty()) {
        const Section* s = sections[rng() % sections.size()];
        line = (kind % 2 == 0 ? SectionTree::firstLineOf(s) : SectionTree::lastLineOf(s)) +
            (kind < 2 ? 0 : (rng() % 2 == 0 ? 1 : -1));
    } else if (kind == 4) {
        line = 0;
    } else if (kind == 5) {
        line = count - 1;
    }
    return std::clamp(line, 0, count - 1);
}

TextPos aimedPoint(std::mt19937& rng, TestHost& host)
{
    const int y = aimedLine(rng, host);
    const int length = static_cast<int>(host.lines()->line(y).size());
    const unsigned kind = rng() % 3;
    return {kind == 0 ? 0 : kind == 1 ? length : static_cast<int>(rng() % static_cast<unsigned>(length + 1)), y};
}

const std::vector<std::string> kTexts = {"\r\n", "\r\n", "\r\n\r\n\r\n", "x", "", "", "y\r\nz"};

// Every root that undo or redo items hold other than the live one, the items of a redo step included.
std::set<SectionRoot*> heldSnapshots(const UndoStack& r, const SectionRoot* live)
{
    std::set<SectionRoot*> out;
    for (const auto& item : r.undoSteps())
        out.insert(item->sections);
    for (const auto& redo : r.redoSteps()) {
        out.insert(redo->sections);
        if (redo->step != nullptr)
            out.insert(redo->step->sections);
    }
    out.erase(const_cast<SectionRoot*>(live));
    out.erase(nullptr);
    return out;
}

// A root that is no longer the live one never changes again, however the live tree moves and folds:
// each is compared with its tree as it was when it was last live, or when first seen for one that was
// live only inside a step. Between steps the watch holds a reference of its own on the roots it keeps,
// so that none of them is freed and its address reused by a new root during a step; it lets go before
// the reference counts are checked. The last live root needs no reference: as long as an item holds it,
// it was never freed.
class SnapshotWatch {
public:
    ~SnapshotWatch() { letGo(); }

    std::string check(TestHost& host)
    {
        std::string err;
        SectionRoot* live = host.sections()->root();
        const std::set<SectionRoot*> held = heldSnapshots(*host.undoStack(), live);
        const auto compare = [&](SectionRoot* root, const std::string& tree) {
            root->makeCurrent();
            if (dumpTree(root) != tree)
                err += "a snapshot became " + dumpTree(root) + " from " + tree + "; ";
        };
        if (m_last != nullptr && m_last != live && held.count(m_last) != 0)
            compare(m_last, m_lastTree);
        for (const auto& [root, tree] : m_kept)
            if (root != live)
                compare(root, tree);
        letGo();
        for (SectionRoot* root : held) {
            root->makeCurrent();
            m_kept[root] = dumpTree(root);
        }
        m_last = host.sections()->root();
        m_lastTree = dumpTree(m_last);
        return err;
    }

    // Takes a reference on every kept root, once the counts have been checked.
    void hold()
    {
        for (const auto& entry : m_kept)
            entry.first->addRef();
        m_holding = true;
    }

private:
    void letGo()
    {
        if (m_holding)
            for (const auto& entry : m_kept)
                SectionRoot::release(entry.first);
        m_holding = false;
        m_kept.clear();
    }

    std::map<SectionRoot*, std::string> m_kept;
    bool m_holding = false;
    SectionRoot* m_last = nullptr;
    std::string m_lastTree;
};

std::string sectionName(const Section* s)
{
    return s == nullptr ? std::string("-")
                        : std::to_string(s->level) + ":" + std::to_string(SectionTree::firstLineOf(s)) + ".." +
            std::to_string(SectionTree::lastLineOf(s)) + (s->collapsed ? "C" : "");
}

// What the editor reads of the tree, one question at a time and never the whole tree at once: the
// sections from the first line's one on to the end by nextSection, or from the last line's one back to
// the start by prevSection (whichever first), then for every line (asked in a random order) its
// innermost section and the line's role in it.
std::string sectionsAsRead(TestHost& host, std::mt19937& rng)
{
    SectionTree& sections = *host.sections();
    const int count = host.lines()->lineCount();
    std::string forward;
    std::string backward;
    const auto readForward = [&] {
        for (Section* s = sections.nextSection(sections.sectionOfLine(0)); s != nullptr; s = sections.nextSection(s))
            forward += sectionName(s) + " ";
    };
    const auto readBackward = [&] {
        for (Section* s = sections.prevSection(sections.sectionOfLine(count - 1)); s != nullptr;
             s = sections.prevSection(s))
            backward += sectionName(s) + " ";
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
        rows[static_cast<std::size_t>(line)] = sectionName(sections.sectionOfLine(line)) + " " +
            std::to_string(static_cast<int>(sections.lineRole(line))) + "; ";
    std::string out;
    for (const std::string& row : rows)
        out += row;
    return out + "| " + forward + "| " + backward;
}

// The same from the settled tree by a plain walk: sections in pre-order, each line's innermost section the
// last one in that order to contain it.
std::string sectionsSettled(TestHost& host)
{
    std::vector<const Section*> order;
    const auto walk = [&](const auto& self, const Section* s) -> void {
        order.push_back(s);
        for (const Section* c : s->children)
            self(self, c);
    };
    walk(walk, host.sections()->root());
    const int count = host.lines()->lineCount();
    const auto innermost = [&](int line) {
        std::size_t k = 0;
        for (std::size_t i = 1; i < order.size(); ++i)
            if (SectionTree::firstLineOf(order[i]) <= line && line <= SectionTree::lastLineOf(order[i]))
                k = i;
        return k;
    };
    std::string out;
    for (int line = 0; line < count; ++line) {
        const Section* s = order[innermost(line)];
        LineRole role = LineRole::Inner;
        if (s->level > 0 && line == SectionTree::firstLineOf(s))
            role = s->collapsed ? LineRole::CollapsedOpener : LineRole::Opener;
        else if (s->level > 0 && line == SectionTree::lastLineOf(s))
            role = LineRole::Closer;
        out += sectionName(s) + " " + std::to_string(static_cast<int>(role)) + "; ";
    }
    out += "| ";
    for (std::size_t i = innermost(0) + 1; i < order.size(); ++i)
        out += sectionName(order[i]) + " ";
    out += "| ";
    for (std::size_t i = innermost(count - 1); i > 1; --i)
        out += sectionName(order[i - 1]) + " ";
    return out;
}

struct RedoShapes {
    std::string afterRedo;
    std::string undoneStep;
};

} // namespace

TEST(SectionsRandom, RowsFollowLineShiftsAndCopiesEqualTheirOriginals)
{
    for (unsigned seed : {3u, 17u, 29u, 43u, 61u, 89u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        TestHost host;
        loadText(host, randomDocument(rng, 100));
        TextCursor& r = *host.cursor();
        SectionTree& sections = *host.sections();
        // The tree's shape before each undo step, oldest first, and what each redo brings back.
        std::vector<std::string> shapes;
        std::vector<RedoShapes> redoShapes;
        SnapshotWatch watch;
        const auto edit = [&] {
            TextPos s = aimedPoint(rng, host);
            TextPos e = rng() % 2 == 0 ? s : aimedPoint(rng, host);
            if (pointBefore(e, s))
                std::swap(s, e);
            r.setSelection(s, e);
            shapes.push_back(treeShape(host));
            r.replaceSelection(kTexts[rng() % kTexts.size()]);
            redoShapes.clear();
        };
        for (int step = 0; step < 300; ++step) {
            const unsigned op = rng() % 18;
            const int count = host.lines()->lineCount();
            if (op < 6) {
                edit();
            } else if (op == 6) {
                // Several shifts before the layout is asked for again.
                Transaction bracket(host);
                for (int k = 0; k < 3; ++k)
                    edit();
                bracket.close();
            } else if (op == 7 || op == 8) {
                sections.collapse(aimedLine(rng, host), rng() % 3 == 0, rng() % 4 == 0);
            } else if (op == 9) {
                sections.expand(aimedLine(rng, host), rng() % 3 == 0, rng() % 2 == 0);
            } else if ((op == 10 || op == 11) && host.undoStack()->canUndo()) {
                const std::string current = treeShape(host);
                host.undoStack()->undo();
                ASSERT_FALSE(shapes.empty());
                EXPECT_EQ(treeShape(host), shapes.back()) << "undo at step " << step;
                redoShapes.push_back({current, shapes.back()});
                shapes.pop_back();
            } else if (op == 12 && host.undoStack()->canRedo()) {
                host.undoStack()->redo();
                ASSERT_FALSE(redoShapes.empty());
                EXPECT_EQ(treeShape(host), redoShapes.back().afterRedo) << "redo at step " << step;
                shapes.push_back(redoShapes.back().undoneStep);
                redoShapes.pop_back();
            } else if (op == 13 && count > 1) {
                const int a = aimedLine(rng, host);
                const int b = aimedLine(rng, host);
                sections.addSection(std::min(a, b), std::max(a, b), rng() % 2 == 0);
            } else if (op == 14) {
                sections.removeSection(aimedLine(rng, host), rng() % 4 == 0);
            } else if (op >= 15) {
                // Lines straight through the line store, hidden ones too, which an edit at the caret never
                // reaches. The steps on the undo stack would no longer fit the text, so they go; a
                // snapshot held meanwhile must come out of the change untouched.
                host.undoStack()->clear();
                shapes.clear();
                redoShapes.clear();
                SectionRoot* held = sections.root();
                held->addRef();
                const std::string snapshot = dumpTree(held);
                {
                    Transaction bracket(host);
                    const int times = 1 + static_cast<int>(rng() % 3);
                    for (int k = 0; k < times; ++k) {
                        const int n = host.lines()->lineCount();
                        const int at = rng() % 4 == 0 ? n : aimedLine(rng, host);
                        const int many = 1 + static_cast<int>(rng() % 3);
                        if (rng() % 2 == 0 || at >= n)
                            host.lines()->insertLines(at, many);
                        else if (n > 1)
                            host.lines()->removeLines(at, std::min({many, n - at, n - 1}));
                    }
                    bracket.close();
                }
                held->makeCurrent();
                EXPECT_EQ(dumpTree(held), snapshot) << "step " << step;
                SectionRoot::release(held);
            }
            // The undo stack keeps the newest steps only.
            while (shapes.size() > host.undoStack()->undoSteps().size())
                shapes.erase(shapes.begin());

            {
                const std::string read = sectionsAsRead(host, rng);
                ASSERT_EQ(read, sectionsSettled(host)) << "step " << step;
            }
            ASSERT_EQ(watch.check(host), "") << "step " << step;
            ASSERT_EQ(checkSectionTree(host), "") << "step " << step;
            ASSERT_EQ(checkLayout(host), "") << "step " << step;
            ASSERT_EQ(checkReferenceCounts(host), "") << "step " << step;
            ASSERT_EQ(checkClone(sections.root()), "") << "step " << step;
            for (const auto& item : host.undoStack()->undoSteps())
                ASSERT_EQ(checkClone(item->sections), "") << "step " << step;
            for (const auto& item : host.undoStack()->redoSteps())
                ASSERT_EQ(checkClone(item->sections), "") << "step " << step;
            watch.hold();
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
        TestHost host;
        loadText(host, randomDocument(rng, 200));
        TextCursor& r = *host.cursor();
        SectionTree& sections = *host.sections();
        for (int step = 0; step < 400; ++step) {
            const unsigned op = rng() % 14;
            if (op < 7) {
                TextPos s = aimedPoint(rng, host);
                TextPos e = rng() % 3 == 0 ? aimedPoint(rng, host) : s;
                if (pointBefore(e, s))
                    std::swap(s, e);
                r.setSelection(s, e);
                r.replaceSelection(kTexts[rng() % kTexts.size()]);
            } else if (op == 7) {
                sections.removeSection(aimedLine(rng, host), rng() % 2 == 0);
            } else if (op == 8 && host.lines()->lineCount() > 1) {
                const int a = aimedLine(rng, host);
                const int b = aimedLine(rng, host);
                sections.addSection(std::min(a, b), std::max(a, b), rng() % 2 == 0);
            } else if (op == 9) {
                sections.collapse(aimedLine(rng, host), rng() % 2 == 0, rng() % 4 == 0);
            } else if (op == 10) {
                sections.expand(aimedLine(rng, host), rng() % 2 == 0, rng() % 2 == 0);
            } else if (op == 11 && host.undoStack()->canUndo()) {
                host.undoStack()->undo();
            } else if (op == 12 && host.undoStack()->canRedo()) {
                host.undoStack()->redo();
            }
            if (step % 20 == 19) {
                const std::string read = sectionsAsRead(host, rng);
                ASSERT_EQ(read, sectionsSettled(host)) << "step " << step;
                ASSERT_EQ(checkSectionTree(host), "") << "step " << step;
                ASSERT_EQ(checkLayout(host), "") << "step " << step;
            }
        }
    }
}

} // namespace kavro::document
