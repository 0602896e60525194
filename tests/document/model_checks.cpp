// Invariant checks and reference recomputations for the editor model.
#include "document/model_checks.h"

#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "document/document.h"
#include "document/line_store.h"
#include "document/sections/section_tree.h"
#include "document/syntax/tokenizer.h"
#include "document/text_cursor.h"
#include "document/undo_stack.h"

namespace kavro::document {

namespace {

// Recursively checks one section and its children and returns every fault found, not just the
// first. The root is depth 0 and skips the length and boundary checks because its bounds are the
// sentinels -1 and lineCount. The boundaries set is shared across the whole recursion, so a line
// used as a bound by any two sections is caught.
std::string checkNode(const SectionTree& t, const Section* s, int depth, std::set<int>& boundaries)
{
    std::ostringstream err;
    if (s->level != depth)
        err << "section " << t.firstLineOf(s) << ".." << t.lastLineOf(s) << " has level " << s->level << " at depth "
            << depth << "; ";
    if (depth > 0) {
        if (t.lastLineOf(s) - t.firstLineOf(s) < 1)
            err << "section " << t.firstLineOf(s) << ".." << t.lastLineOf(s) << " spans fewer than two lines; ";
        // The insert calls short-circuit: if the first line is already taken, the last line is not
        // inserted, and one message covers both.
        if (!boundaries.insert(t.firstLineOf(s)).second || !boundaries.insert(t.lastLineOf(s)).second)
            err << "line " << t.firstLineOf(s) << " or " << t.lastLineOf(s) << " bounds two sections; ";
    }
    // Children follow each other and stay strictly inside their parent (no shared boundary lines).
    int previousLast = t.firstLineOf(s);
    for (const Section* c : s->children) {
        if (c->parent() != s)
            err << "child " << t.firstLineOf(c) << " has a wrong parent; ";
        if (t.firstLineOf(c) <= previousLast)
            err << "child " << t.firstLineOf(c) << ".." << t.lastLineOf(c) << " overlaps or is out of order; ";
        // The root is exempt because its last line is lineCount, one past the last real line. Root
        // children that run past the document are caught instead by the range check in
        // checkSectionTree.
        if (depth > 0 && t.lastLineOf(c) >= t.lastLineOf(s))
            err << "child " << t.firstLineOf(c) << ".." << t.lastLineOf(c) << " leaves its parent; ";
        previousLast = t.lastLineOf(c);
        err << checkNode(t, c, depth + 1, boundaries);
    }
    return err.str();
}

// Writes level and bounds in pre-order without collapsed flags, so two trees that differ only in
// folding give the same string.
void shape(const SectionTree& t, const Section* s, std::ostringstream& out)
{
    out << s->level << ":" << t.firstLineOf(s) << ".." << t.lastLineOf(s) << " ";
    for (const Section* c : s->children)
        shape(t, c, out);
}

// Per-line answers indexed by line: the owning innermost section and the visible row, or -1 when
// hidden. rows lists the visible lines in row order.
struct ReferenceLayout {
    std::vector<const Section*> section;
    std::vector<int> row;
    std::vector<int> rows;
    int maxLevel = 0;
    int maxVisibleLevel = 0;
};

// The layout walk line by line, as the section manager defines it.
void walk(const SectionTree& t, const Section* s, bool visible, int lastLine, int& l, ReferenceLayout& out)
{
    // maxLevel counts every section visited. maxVisibleLevel counts only sections with no
    // collapsed ancestor, so a collapsed section itself still counts.
    out.maxLevel = std::max(out.maxLevel, s->level);
    if (visible)
        out.maxVisibleLevel = std::max(out.maxVisibleLevel, s->level);
    std::size_t c = 0;
    while (l <= lastLine) {
        if (c < s->children.size() && t.firstLineOf(s->children[c]) <= l && l <= t.lastLineOf(s->children[c])) {
            walk(t, s->children[c], visible && !s->collapsed, t.lastLineOf(s->children[c]), l, out);
            ++c;
        } else {
            out.section[static_cast<std::size_t>(l)] = s;
            // A collapsed section shows only its first line, and its children are walked with
            // visible false.
            if (visible && (!s->collapsed || l == t.firstLineOf(s))) {
                out.row[static_cast<std::size_t>(l)] = static_cast<int>(out.rows.size());
                out.rows.push_back(l);
            } else {
                out.row[static_cast<std::size_t>(l)] = -1;
            }
            ++l;
        }
    }
}

} // namespace

std::string checkSectionTree(const Document& host)
{
    const SectionRoot* root = host.sections()->root();
    std::ostringstream err;
    const SectionTree& t = *host.sections();
    // The root must end at lineCount, one past the last line index, matching the sentinel -1 it
    // starts at.
    if (t.lastLineOf(root) != host.lines()->lineCount())
        err << "root ends at " << t.lastLineOf(root) << " with " << host.lines()->lineCount() << " lines; ";
    if (t.firstLineOf(root) != -1 || root->level != 0 || root->collapsed)
        err << "root is malformed; ";
    std::set<int> boundaries;
    err << checkNode(*host.sections(), root, 0, boundaries);
    for (int b : boundaries)
        if (b < 0 || b >= host.lines()->lineCount())
            err << "boundary " << b << " outside the document; ";
    return err.str();
}

std::string checkLayout(const Document& host)
{
    // The reference walk trusts the tree's bounds; a tree that is itself wrong is reported as such.
    const std::string tree = checkSectionTree(host);
    if (!tree.empty())
        return "no layout of an inconsistent tree: " + tree;
    const int count = host.lines()->lineCount();
    ReferenceLayout ref;
    ref.section.resize(static_cast<std::size_t>(count));
    ref.row.resize(static_cast<std::size_t>(count));
    int l = 0;
    // With zero lines the walk assigns nothing and leaves rows empty, so only the row-count and
    // out-of-range checks remain meaningful.
    walk(*host.sections(), host.sections()->root(), true, count - 1, l, ref);
    SectionTree* sections = host.sections();
    sections->ensureLayout();
    std::ostringstream err;
    for (int i = 0; i < count; ++i) {
        if (sections->sectionOfLine(i) != ref.section[static_cast<std::size_t>(i)])
            err << "line " << i << " is in the wrong section; ";
        if (sections->lineRow(i) != ref.row[static_cast<std::size_t>(i)])
            err << "line " << i << " row " << sections->lineRow(i) << " expected "
                << ref.row[static_cast<std::size_t>(i)] << "; ";
    }
    if (sections->rowCount() != static_cast<int>(ref.rows.size()))
        err << "row count " << sections->rowCount() << " expected " << ref.rows.size() << "; ";
    for (std::size_t r = 0; r < ref.rows.size(); ++r)
        if (sections->rowLine(static_cast<int>(r)) != ref.rows[r])
            err << "row " << r << " shows line " << sections->rowLine(static_cast<int>(r)) << " expected "
                << ref.rows[r] << "; ";
    // Row indices just past the list and -1 must both answer -1.
    if (sections->rowLine(static_cast<int>(ref.rows.size())) != -1 || sections->rowLine(-1) != -1)
        err << "rows outside the list map to lines; ";
    if (sections->maxLevel() != ref.maxLevel || sections->maxVisibleLevel() != ref.maxVisibleLevel)
        err << "levels " << sections->maxLevel() << "/" << sections->maxVisibleLevel() << " expected " << ref.maxLevel
            << "/" << ref.maxVisibleLevel << "; ";
    return err.str();
}

std::string checkTokens(const Document& host)
{
    std::ostringstream err;
    TokenKind state = TokenKind::Text;
    for (int i = 0; i < host.lines()->lineCount(); ++i) {
        LineTokens fresh;
        fresh.parse(host.lines()->line(i), i, host.syntaxProfile(), state);
        const LineTokens stored = host.lines()->tokens(i);
        if (fresh.tokens != stored.tokens)
            err << "line " << i << " has stale tokens; ";
        if (fresh.count() > 0) {
            const TokenKind last = fresh.lastValue();
            state = (last == TokenKind::MultiLineCommentStart || last == TokenKind::SecondCommentStart)
                ? last
                : TokenKind::Text;
        }
    }
    return err.str();
}

// Counts one holder for the live root, one for each undo step, and two for each redo step, its own
// sections and its inner step's. Identical pointers accumulate in the same map entry, so a root
// shared by several holders must have that many references.
std::string checkReferenceCounts(const Document& host)
{
    std::map<const SectionRoot*, int> holders;
    ++holders[host.sections()->root()];
    for (const auto& item : host.undoStack()->undoSteps())
        ++holders[item->sections];
    for (const auto& item : host.undoStack()->redoSteps()) {
        ++holders[item->sections];
        ++holders[item->step->sections];
    }
    std::ostringstream err;
    for (const auto& [root, count] : holders)
        if (root->refCount != count)
            err << "a root has " << root->refCount << " references and " << count << " holders; ";
    return err.str();
}

std::string treeShape(const Document& host)
{
    std::ostringstream out;
    shape(*host.sections(), host.sections()->root(), out);
    return out.str();
}

} // namespace kavro::document
