// Invariant checks and reference recomputations for the editor model.
#include "model_checks.h"

#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "editor/model/line_store.h"
#include "editor/model/memo_model.h"
#include "editor/model/range.h"
#include "editor/model/sections.h"
#include "editor/model/syntax_parser.h"

namespace {

// Checks one node and then its subtree in pre-order, appending every finding to a single message
// string. The boundaries set is shared across the whole recursion, so a line that bounds two
// sections anywhere in the tree is caught. The two-line rule and the boundary rule are skipped for
// the root at depth 0.
std::string CheckNode(const TLXSynMemoSection* s, int depth, std::set<int>& boundaries)
{
    std::ostringstream err;
    if (s->Level != depth)
        err << "section " << s->FirstLine << ".." << s->LastLine << " has level " << s->Level << " at depth " << depth
            << "; ";
    if (depth > 0) {
        if (s->LastLine - s->FirstLine < 1)
            err << "section " << s->FirstLine << ".." << s->LastLine << " spans fewer than two lines; ";
        // If the first insert already fails, the second insert is not attempted, so that section's
        // last line is not recorded.
        if (!boundaries.insert(s->FirstLine).second || !boundaries.insert(s->LastLine).second)
            err << "line " << s->FirstLine << " or " << s->LastLine << " bounds two sections; ";
    }
    // Children follow each other and stay strictly inside their parent (no shared boundary lines).
    int previousLast = s->FirstLine;
    for (const TLXSynMemoSection* c : s->Children) {
        if (c->Parent() != s)
            err << "child " << c->FirstLine << " has a wrong parent; ";
        if (c->FirstLine <= previousLast)
            err << "child " << c->FirstLine << ".." << c->LastLine << " overlaps or is out of order; ";
        // This is skipped for the root, whose last line is the line count. Every valid child
        // already ends below it.
        if (depth > 0 && c->LastLine >= s->LastLine)
            err << "child " << c->FirstLine << ".." << c->LastLine << " leaves its parent; ";
        previousLast = c->LastLine;
        err << CheckNode(c, depth + 1, boundaries);
    }
    return err.str();
}

void Shape(const TLXSynMemoSection* s, std::ostringstream& out)
{
    out << s->Level << ":" << s->FirstLine << ".." << s->LastLine << " ";
    for (const TLXSynMemoSection* c : s->Children)
        Shape(c, out);
}

// Section and Row are indexed by line. Row holds the line's visible row number, or -1 when it is
// hidden. Rows lists the visible lines in display order.
struct TReferenceLayout {
    std::vector<const TLXSynMemoSection*> Section;
    std::vector<int> Row;
    std::vector<int> Rows;
    int MaxLevel = 0;
    int MaxVisibleLevel = 0;
};

// The layout walk line by line, as the section manager defines it.
void Walk(const TLXSynMemoSection* s, bool visible, int lastLine, int& l, TReferenceLayout& out)
{
    // MaxLevel counts every section reached. MaxVisibleLevel counts only sections whose ancestors
    // are all expanded. A collapsed section still counts itself, because only its children receive
    // visible as false.
    out.MaxLevel = std::max(out.MaxLevel, s->Level);
    if (visible)
        out.MaxVisibleLevel = std::max(out.MaxVisibleLevel, s->Level);
    // The children are consumed in order by a single index, which relies on siblings being sorted
    // and disjoint, as CheckSectionTree ensures.
    std::size_t c = 0;
    while (l <= lastLine) {
        // When line l falls inside the next child, the recursion consumes all of that child's
        // lines and leaves l at the child's last line plus one.
        if (c < s->Children.size() && s->Children[c]->FirstLine <= l && l <= s->Children[c]->LastLine) {
            Walk(s->Children[c], visible && !s->Collapsed, s->Children[c]->LastLine, l, out);
            ++c;
        } else {
            out.Section[static_cast<std::size_t>(l)] = s;
            if (visible && (!s->Collapsed || l == s->FirstLine)) {
                out.Row[static_cast<std::size_t>(l)] = static_cast<int>(out.Rows.size());
                out.Rows.push_back(l);
            } else {
                out.Row[static_cast<std::size_t>(l)] = -1;
            }
            ++l;
        }
    }
}

} // namespace

// The root is expected to start at -1 and to end at the line count, one past the last line. The
// boundaries of every other section must lie within 0..count-1.
std::string CheckSectionTree(const TLXSynMemoModel& host)
{
    const TLXSMSectionClone* root = host.Sections()->Root();
    std::ostringstream err;
    if (root->LastLine != host.Lines()->Count())
        err << "root ends at " << root->LastLine << " with " << host.Lines()->Count() << " lines; ";
    if (root->FirstLine != -1 || root->Level != 0 || root->Collapsed)
        err << "root is malformed; ";
    std::set<int> boundaries;
    err << CheckNode(root, 0, boundaries);
    for (int b : boundaries)
        if (b < 0 || b >= host.Lines()->Count())
            err << "boundary " << b << " outside the document; ";
    return err.str();
}

std::string CheckLayout(const TLXSynMemoModel& host)
{
    // The reference walk trusts the tree's bounds; a tree that is itself wrong is reported as such.
    const std::string tree = CheckSectionTree(host);
    if (!tree.empty())
        return "no layout of an inconsistent tree: " + tree;
    const int count = host.Lines()->Count();
    TReferenceLayout ref;
    ref.Section.resize(static_cast<std::size_t>(count));
    ref.Row.resize(static_cast<std::size_t>(count));
    int l = 0;
    // The line cursor l is shared by all levels of the walk. With no lines, lastLine is -1, and
    // the walk records only the root's level.
    Walk(host.Sections()->Root(), true, count - 1, l, ref);
    TLXSynMemoSections* sections = host.Sections();
    sections->EnsureLayout();
    std::ostringstream err;
    for (int i = 0; i < count; ++i) {
        if (sections->SectionOfLine(i) != ref.Section[static_cast<std::size_t>(i)])
            err << "line " << i << " is in the wrong section; ";
        if (sections->LineRow(i) != ref.Row[static_cast<std::size_t>(i)])
            err << "line " << i << " row " << sections->LineRow(i) << " expected "
                << ref.Row[static_cast<std::size_t>(i)] << "; ";
    }
    if (sections->RowCount() != static_cast<int>(ref.Rows.size()))
        err << "row count " << sections->RowCount() << " expected " << ref.Rows.size() << "; ";
    for (std::size_t r = 0; r < ref.Rows.size(); ++r)
        if (sections->RowLine(static_cast<int>(r)) != ref.Rows[r])
            err << "row " << r << " shows line " << sections->RowLine(static_cast<int>(r)) << " expected "
                << ref.Rows[r] << "; ";
    // The row just past the end of the list, and row -1, must both answer -1.
    if (sections->RowLine(static_cast<int>(ref.Rows.size())) != -1 || sections->RowLine(-1) != -1)
        err << "rows outside the list map to lines; ";
    if (sections->MaxLevel() != ref.MaxLevel || sections->MaxVisibleLevel() != ref.MaxVisibleLevel)
        err << "levels " << sections->MaxLevel() << "/" << sections->MaxVisibleLevel() << " expected " << ref.MaxLevel
            << "/" << ref.MaxVisibleLevel << "; ";
    return err.str();
}

// Each line is retokenized with a fresh parser and compared with the stored token list. The entry
// state is carried over from the previous line. A line that produces no tokens passes the previous
// state on unchanged.
std::string CheckTokens(const TLXSynMemoModel& host)
{
    std::ostringstream err;
    TToken state = tokText;
    for (int i = 0; i < host.Lines()->Count(); ++i) {
        TLXSyntaxParser fresh;
        fresh.Parse(host.Lines()->Get(i), i, host.SyntaxAttributes(), state);
        const TLXSyntaxParser stored = host.Lines()->LineInfo(i);
        if (fresh.Tokens != stored.Tokens)
            err << "line " << i << " has stale tokens; ";
        if (fresh.Count() > 0) {
            const TToken last = fresh.LastValue();
            // Only an open multi-line or end-of-line comment token at the end of a line carries
            // into the next line. Any other last token resets the state to plain text.
            state = (last == tokMLCommentBeg || last == tokELCommentBeg) ? last : tokText;
        }
    }
    return err.str();
}

// Each holder adds one to its root in the map: the manager's current root, each undo item's tree,
// and each redo item's tree together with its step's tree. Pointers shared by several holders
// accumulate. Only roots reachable from these holders are compared.
std::string CheckReferenceCounts(const TLXSynMemoModel& host)
{
    std::map<const TLXSMSectionClone*, int> holders;
    ++holders[host.Sections()->Root()];
    for (const auto& item : host.Range()->UndoItems())
        ++holders[item->Sections];
    for (const auto& item : host.Range()->RedoItems()) {
        ++holders[item->Sections];
        ++holders[item->Step->Sections];
    }
    std::ostringstream err;
    for (const auto& [root, count] : holders)
        if (root->RefCount != count)
            err << "a root has " << root->RefCount << " references and " << count << " holders; ";
    return err.str();
}

std::string TreeShape(const TLXSynMemoModel& host)
{
    std::ostringstream out;
    Shape(host.Sections()->Root(), out);
    return out.str();
}
