// Foldable sections: the tree of nested whole-line ranges, its markers in the text, folding, and the
// map between document lines and visible rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "document/edit_session.h"
#include "document/line_store.h"
#include "document/sections/section_markers.h"
#include "document/text_types.h"

namespace kavro::document {

// What a line is to the innermost section around it.
enum class LineRole {
    Inner,
    Opener,
    CollapsedOpener,
    Closer
};

class SectionRoot;
class Section;
class SectionArena;

void* sectionArenaTake(SectionArena* arena, std::size_t bytes);
void sectionArenaGive(SectionArena* arena, void* p, std::size_t bytes) noexcept;

// Memory from the arena of one tree's sections (the global heap without one). Lists keep their arena
// when they move, so that every list of a tree, wherever it goes, frees into the tree's arena.
template <class T>
class SectionAllocator {
public:
    using value_type = T;
    using propagate_on_container_copy_assignment = std::true_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    using is_always_equal = std::false_type;

    SectionAllocator() noexcept = default;
    explicit SectionAllocator(SectionArena* arena) noexcept : arena(arena) { }
    template <class U>
    SectionAllocator(const SectionAllocator<U>& other) noexcept : arena(other.arena)
    {
    }
    T* allocate(std::size_t n) { return static_cast<T*>(sectionArenaTake(arena, n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { sectionArenaGive(arena, p, n * sizeof(T)); }
    bool operator==(const SectionAllocator& other) const noexcept { return arena == other.arena; }

    SectionArena* arena = nullptr;
};

using SectionList = std::vector<Section*, SectionAllocator<Section*>>;

// The roots that share one set of sections, the one of them that holds the sections now, and the
// arena that the sections and their lists come from.
struct SectionVersions {
    SectionRoot* current = nullptr;
    std::vector<SectionRoot*> members;
    SectionArena* arena = nullptr;
    // Whether some section may still have moves due below it.
    bool movesDue = false;
};

// A node of the section tree; owns its children, which are ordered by firstLine.
//
// Sections and their lists of children come from the arena of their tree's family: a tree of tens of
// thousands of sections (a load, or a copy for a change of structure that undo items must not see)
// is made without the general allocator and freed with its arena at once, without a walk. Sections
// are made and freed on one thread.
class Section {
public:
    Section() = default;
    explicit Section(SectionArena* arena) : children(SectionAllocator<Section*>(arena)) { }
    ~Section() = default;
    Section(const Section&) = delete;
    Section& operator=(const Section&) = delete;

    int count() const { return static_cast<int>(children.size()); }
    // Child by index; raises InvariantError "Bad nested section index: " + index outside 0..Count-1.
    Section* child(int index) const;
    int indexOf(const Section* child) const;
    // Index of the child that contains line, or -1.
    int childContaining(int line) const;

    // The section around this one: for a top-level section, the root that holds the tree now; nullptr
    // for a root.
    Section* parent() const;
    void setParent(Section* parent);

    int level = 0;
    bool collapsed = false;
    SectionList children;

private:
    friend class SectionRoot;
    friend struct SectionWalk;
    friend struct SectionBounds;
    // The first and last line as stored: they may still owe moves that the walks pass down (see
    // m_below), which is why they are read through the tree.
    int m_firstLine = 0;
    int m_lastLine = 0;
    // The section around this one, or for a top-level section its family (low bit set): the root that
    // holds the tree now is the family's current one, so that another root of the family taking the
    // sections over changes nothing in them.
    std::uintptr_t m_up = 0;
    // Lines by which every section below this one is yet to move: a subtree that moves whole moves
    // its top only, and the walks down the tree pass the move on to the children they visit.
    int m_below = 0;
};

// The bounds as a section stores them, for the section code itself. Everything else reads a section's
// bounds through SectionTree::firstLineOf and lastLineOf, which add the moves still due from above.
struct SectionBounds {
    static int& first(Section& s) { return s.m_firstLine; }
    static int first(const Section& s) { return s.m_firstLine; }
    static int& last(Section& s) { return s.m_lastLine; }
    static int last(const Section& s) { return s.m_lastLine; }
};

// One step from one version of a tree to another: every section boundary at or after From moves by
// Delta lines, or, when Node is set, that section's fold state becomes Collapsed.
struct SectionStep {
    Section* node = nullptr;
    int from = 0;
    int delta = 0;
    bool collapsed = false;
};

// The root of a tree; shared by the section manager and the undo items, freed with its last holder.
//
// Roots whose trees differ only by lines moving and sections folding share their sections: together
// they form a family, one member of which holds the sections as they are for it (the current one),
// while every other member keeps the steps that turn a neighbour's tree into its own. Taking a new
// version before an edit that only moves lines therefore costs nothing per section, and a history of
// such edits holds one tree. A member's own Children are filled only while it is current; Materialize
// makes it current by replaying the steps on the shared sections.
class SectionRoot : public Section {
public:
    // A root alone in a family of its own.
    SectionRoot();
    ~SectionRoot();

    int refCount = 0;
    void addRef() { ++refCount; }
    // Lets go of one hold; the root goes when the last holder lets go, its sections with the last
    // member of its family.
    static void release(SectionRoot* root);
    // A deep copy with a reference count of 0, alone in a family of its own.
    SectionRoot* clone();
    // Makes this root's own sections the ones its Children hold, every section's lines current.
    void makeCurrent();
    bool isCurrent() const { return m_family == nullptr || m_family->current == this; }

private:
    friend class SectionTree;
    friend struct SectionWalk;
    // A root joining family, not current in it.
    explicit SectionRoot(SectionVersions* family);
    void reroot();
    // Makes this member current when m_base is.
    void stepIn();
    // Leaves the family, which this member is not current in: those that build on it build on its base.
    void leave();
    // Takes over the sections that from's Children hold, from a member of the same family.
    void takeSections(SectionRoot* from);
    // The members whose steps start from this one.
    std::vector<SectionRoot*> dependents() const;

    SectionVersions* m_family = nullptr; // nullptr only once it has left
    SectionRoot* m_base = nullptr;       // the neighbour the steps start from; nullptr when current
    // The steps that turn m_base's tree into this one, last step first.
    std::vector<SectionStep> m_steps;
};

inline Section* Section::parent() const
{
    if ((m_up & 1) != 0)
        return reinterpret_cast<SectionVersions*>(m_up & ~std::uintptr_t{1})->current;
    return reinterpret_cast<Section*>(m_up);
}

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
    // Moves the boundaries from line from by delta, keeping the versions built on this tree as they are.
    void shift(int from, int delta);
    // Sets fold states, keeping the versions built on this tree as they are; whether any changed.
    bool fold(const std::vector<Section*>& sections, bool collapsed);
    // This root goes on in a family of its own with sections of its own (copies, or none); the family
    // it leaves keeps the sections its steps name, or goes with them when this root was alone in it.
    void leaveFamily(bool keepSections);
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
