// Foldable sections: the tree of nested whole-line ranges, its markers in the text, folding, and the
// map between document lines and visible rows.
#pragma once

#include <string>
#include <vector>

#include "document/edit_session.h"
#include "document/line_store.h"
#include "document/sections/section_markers.h"
#include "document/sections/section_versions.h"
#include "document/text_types.h"

namespace kavro::document {

// What a line is to the innermost section around it.
enum class LineRole {
    Inner,
    Opener,
    CollapsedOpener,
    Closer
};

// Listens to the lines: boundaries move as lines come and go, and a load brings the sections of its
// markers.
class SectionTree final : public LineListener {
public:
    SectionTree(const LineStore& lines, EditSession& session);
    ~SectionTree();
    SectionTree(const SectionTree&) = delete;
    SectionTree& operator=(const SectionTree&) = delete;

    // The live root with every section's lines current.
    SectionRoot* root() const;
    // The live root as undo items take it, its sections as they are.
    SectionRoot* rootForUndo() const { return m_root; }

    // A new tree of the given sections (nested ones after the one around them, in order of their first
    // lines), spanning the whole document.
    void rebuild(const std::vector<SectionSpan>& spans = {});
    void lineDeleted(int index);
    void lineInserted(int index) { linesInserted(index, 1); }
    // The same as count calls of lineInserted at index. Lines that undo puts back leave the tree alone:
    // undo restores it whole.
    void linesInserted(int index, int count) override;
    // The same as count calls of lineDeleted at index, before the lines go.
    void linesRemoved(int index, int count) override;
    void linesReset(const std::vector<SectionSpan>& sections) override { rebuild(sections); }

    // A section's current first and last line (the root's: -1 and the line count), with the moves
    // still due to it from the sections above; for the sections of any version of the tree.
    static int firstLineOf(const Section* section);
    static int lastLineOf(const Section* section);

    // Inner also for a line that does not exist or lies in no section.
    LineRole lineRole(int line) const;
    // The innermost section that contains the line (the root when none).
    Section* sectionOfLine(int line) const;
    bool isSectionVisible(Section* section);

    void collapse(int line, bool nested, bool keepOuter);
    void expand(int line, bool nested, bool revealParents);
    void removeSection(int line, bool nested);
    Section* addSection(int first, int last, bool collapsed);

    void updateLayout();
    // Runs updateLayout when a transaction has it pending.
    void ensureLayout();
    // Before a change of the tree's structure: a tree that undo items still hold is copied; one that
    // other versions still build on keeps this root but gets sections of its own.
    void detach();
    void setRoot(SectionRoot* root);

    Section* nextSection(Section* section) const;
    Section* prevSection(Section* section) const;
    std::string dump() const;

    // Visible rows. Rows are kept as the list of hidden line ranges (the inner lines of every collapsed
    // section whose header is visible) rather than one entry per line, so that a line insert costs
    // nothing per line; rowCount, rowLine and lineRow answer exactly what the per-line list would.
    int rowCount() const;
    int rowLine(int row) const;  // -1 outside 0..rowCount-1
    int lineRow(int line) const; // -1 when hidden or absent
    int maxLevel() const { return m_maxLevel; }
    int maxVisibleLevel() const { return m_maxVisibleLevel; }

private:
    struct HiddenRange {
        int first;        // first hidden line
        int last;         // last hidden line
        int hiddenBefore; // hidden lines in the ranges before this one
    };

    // The live root, its sections current for it (lines below the sections handed out may still be due).
    SectionRoot* tree() const
    {
        if (!m_root->isCurrent())
            m_root->reroot();
        return m_root;
    }
    // Before lines move: a tree that undo items still hold becomes a version of its own that shares
    // the sections with it.
    void newVersion();
    void dissolve(Section* section, bool nested);
    void layoutWalk(Section* root);
    // Whether the current layout can follow the lines from index on moving by a shift alone.
    bool layoutFollowsShift(int index) const;
    // Moves the hidden ranges as the sections move for count lines inserted at index (count > 0) or one
    // line deleted there (count -1); false when a range would vanish, which a shift alone cannot give.
    bool shiftHidden(int index, int count);

    // Adds changes to the open transaction's record, or reports them in one of their own.
    void report(Changes changes);

    const LineStore& m_lines;
    EditSession& m_session;
    SectionRoot* m_root = nullptr;
    std::vector<HiddenRange> m_hidden;
    int m_lineCount = 0; // line count the layout was made for
    // The hidden ranges and levels are exactly what a walk of the tree for m_lineCount lines gives: nothing
    // changed since the last walk but shifts of lines that the ranges followed.
    bool m_layoutCurrent = false;
    int m_maxLevel = 0;
    int m_maxVisibleLevel = 0;
};

} // namespace kavro::document
