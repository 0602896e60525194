// Foldable sections: the tree of nested whole-line ranges, its markers in the text, folding, and the
// map between document lines and visible rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "editor/model/section_markers.h"
#include "editor/model/types.h"

class TLXSynMemoModel;

// What a line is to the innermost section around it.
enum class TLXLineRole {
    Inner,
    Opener,
    CollapsedOpener,
    Closer
};

class TLXSMSectionClone;
class TLXSynMemoSection;
class TLXSectionArena;

void* SectionArenaTake(TLXSectionArena* arena, std::size_t bytes);
void SectionArenaGive(TLXSectionArena* arena, void* p, std::size_t bytes) noexcept;

// Memory from the arena of one tree's sections (the global heap without one). Lists keep their arena
// when they move, so that every list of a tree, wherever it goes, frees into the tree's arena.
template <class T>
class TLXSectionAllocator {
public:
    using value_type = T;
    using propagate_on_container_copy_assignment = std::true_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    using is_always_equal = std::false_type;

    TLXSectionAllocator() noexcept = default;
    explicit TLXSectionAllocator(TLXSectionArena* arena) noexcept : Arena(arena) { }
    template <class U>
    TLXSectionAllocator(const TLXSectionAllocator<U>& other) noexcept : Arena(other.Arena)
    {
    }
    T* allocate(std::size_t n) { return static_cast<T*>(SectionArenaTake(Arena, n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { SectionArenaGive(Arena, p, n * sizeof(T)); }
    bool operator==(const TLXSectionAllocator& other) const noexcept { return Arena == other.Arena; }

    TLXSectionArena* Arena = nullptr;
};

using TLXSectionList = std::vector<TLXSynMemoSection*, TLXSectionAllocator<TLXSynMemoSection*>>;

// The roots that share one set of sections, the one of them that holds the sections now, and the
// arena that the sections and their lists come from.
struct TLXSectionFamily {
    TLXSMSectionClone* Current = nullptr;
    std::vector<TLXSMSectionClone*> Members;
    TLXSectionArena* Arena = nullptr;
    // Whether some section may still have moves due below it.
    bool MovesDue = false;
};

// A node of the section tree; owns its children, which are ordered by FirstLine.
//
// Sections and their lists of children come from the arena of their tree's family: a tree of tens of
// thousands of sections (a load, or a copy for a change of structure that undo items must not see)
// is made without the general allocator and freed with its arena at once, without a walk. Sections
// are made and freed on one thread.
class TLXSynMemoSection {
public:
    TLXSynMemoSection() = default;
    explicit TLXSynMemoSection(TLXSectionArena* arena) : Children(TLXSectionAllocator<TLXSynMemoSection*>(arena)) { }
    ~TLXSynMemoSection() = default;
    TLXSynMemoSection(const TLXSynMemoSection&) = delete;
    TLXSynMemoSection& operator=(const TLXSynMemoSection&) = delete;

    int Count() const { return static_cast<int>(Children.size()); }
    // Child by index; raises EAssertionFailed "Bad nested section index: " + index outside 0..Count-1.
    TLXSynMemoSection* Child(int index) const;
    int IndexOf(const TLXSynMemoSection* child) const;
    // Index of the child that contains line, or -1.
    int ChildContaining(int line) const;

    // The section around this one: for a top-level section, the root that holds the tree now; nullptr
    // for a root.
    TLXSynMemoSection* Parent() const;
    void SetParent(TLXSynMemoSection* parent);

    // The lines of a section are current once the section manager has handed it out (Root, SectionOfLine,
    // NextSection, PrevSection), and so are those of its children once it was handed out itself.
    int FirstLine = 0;
    int LastLine = 0;
    int Level = 0;
    bool Collapsed = false;
    TLXSectionList Children;

private:
    friend struct TLXSectionWalk;
    // The section around this one, or for a top-level section its family (low bit set): the root that
    // holds the tree now is the family's current one, so that another root of the family taking the
    // sections over changes nothing in them.
    std::uintptr_t FUp = 0;
    // Lines by which every section below this one is yet to move: a subtree that moves whole moves
    // its top only, and the walks down the tree pass the move on to the children they visit.
    int FBelow = 0;
};

// One step from one version of a tree to another: every section boundary at or after From moves by
// Delta lines, or, when Node is set, that section's fold state becomes Collapsed.
struct TLXSectionStep {
    TLXSynMemoSection* Node = nullptr;
    int From = 0;
    int Delta = 0;
    bool Collapsed = false;
};

// The root of a tree; shared by the section manager and the undo items, freed with its last holder.
//
// Roots whose trees differ only by lines moving and sections folding share their sections: together
// they form a family, one member of which holds the sections as they are for it (the current one),
// while every other member keeps the steps that turn a neighbour's tree into its own. Taking a new
// version before an edit that only moves lines therefore costs nothing per section, and a history of
// such edits holds one tree. A member's own Children are filled only while it is current; Materialize
// makes it current by replaying the steps on the shared sections.
class TLXSMSectionClone : public TLXSynMemoSection {
public:
    // A root alone in a family of its own.
    TLXSMSectionClone();
    ~TLXSMSectionClone();

    int RefCount = 0;
    void AddRef() { ++RefCount; }
    // Lets go of one hold; the root goes when the last holder lets go, its sections with the last
    // member of its family.
    static void Release(TLXSMSectionClone* root);
    // A deep copy with a reference count of 0, alone in a family of its own.
    TLXSMSectionClone* Clone();
    // Makes this root's own sections the ones its Children hold, every section's lines current.
    void Materialize();
    bool IsCurrent() const { return FFamily == nullptr || FFamily->Current == this; }

private:
    friend class TLXSynMemoSections;
    friend struct TLXSectionWalk;
    // A root joining family, not current in it.
    explicit TLXSMSectionClone(TLXSectionFamily* family);
    void Reroot();
    // Makes this member current when FBase is.
    void StepIn();
    // Leaves the family, which this member is not current in: those that build on it build on its base.
    void Leave();
    // Takes over the sections that from's Children hold, from a member of the same family.
    void TakeSections(TLXSMSectionClone* from);
    // The members whose steps start from this one.
    std::vector<TLXSMSectionClone*> Dependents() const;

    TLXSectionFamily* FFamily = nullptr; // nullptr only once it has left
    TLXSMSectionClone* FBase = nullptr;  // the neighbour the steps start from; nullptr when current
    // The steps that turn FBase's tree into this one, last step first.
    std::vector<TLXSectionStep> FSteps;
};

inline TLXSynMemoSection* TLXSynMemoSection::Parent() const
{
    if ((FUp & 1) != 0)
        return reinterpret_cast<TLXSectionFamily*>(FUp & ~std::uintptr_t{1})->Current;
    return reinterpret_cast<TLXSynMemoSection*>(FUp);
}

class TLXSynMemoSections {
public:
    explicit TLXSynMemoSections(TLXSynMemoModel* owner);
    ~TLXSynMemoSections();
    TLXSynMemoSections(const TLXSynMemoSections&) = delete;
    TLXSynMemoSections& operator=(const TLXSynMemoSections&) = delete;

    // The live root with every section's lines current.
    TLXSMSectionClone* Root() const;
    // The live root as undo items take it, its sections as they are.
    TLXSMSectionClone* SharedRoot() const { return FRoot; }

    // A new tree of the given sections (nested ones after the one around them, in order of their first
    // lines), spanning the whole document.
    void Rebuild(const std::vector<TLXSectionSpan>& spans = {});
    void LineDeleted(int index);
    void LineInserted(int index) { LinesInserted(index, 1); }
    // The same as count calls of LineInserted at index.
    void LinesInserted(int index, int count);

    // Inner also for a line that does not exist or lies in no section.
    TLXLineRole LineRole(int line) const;
    // The innermost section that contains the line (the root when none).
    TLXSynMemoSection* SectionOfLine(int line) const;
    bool IsSectionVisible(TLXSynMemoSection* section);

    void Collapse(int line, bool nested, bool keepOuter);
    void Expand(int line, bool nested, bool revealParents);
    void RemoveSection(int line, bool nested);
    TLXSynMemoSection* AddSection(int first, int last, bool collapsed);

    void UpdateLayout();
    // Runs UpdateLayout when the line store has it pending.
    void EnsureLayout();
    // Before a change of the tree's structure: a tree that undo items still hold is copied; one that
    // other versions still build on keeps this root but gets sections of its own.
    void Unshare();
    void SetRoot(TLXSMSectionClone* root);

    TLXSynMemoSection* NextSection(TLXSynMemoSection* section) const;
    TLXSynMemoSection* PrevSection(TLXSynMemoSection* section) const;
    std::string DumpText() const;

    // Visible rows. Rows are kept as the list of hidden line ranges (the inner lines of every collapsed
    // section whose header is visible) rather than one entry per line, so that a line insert costs
    // nothing per line; RowCount, RowLine and LineRow answer exactly what the per-line list would.
    int RowCount() const;
    int RowLine(int row) const;  // -1 outside 0..RowCount-1
    int LineRow(int line) const; // -1 when hidden or absent
    int MaxLevel() const { return FMaxLevel; }
    int MaxVisibleLevel() const { return FMaxVisibleLevel; }

private:
    struct THiddenRange {
        int First;        // first hidden line
        int Last;         // last hidden line
        int HiddenBefore; // hidden lines in the ranges before this one
    };

    // The live root, its sections current for it (lines below the sections handed out may still be due).
    TLXSMSectionClone* Tree() const
    {
        if (!FRoot->IsCurrent())
            FRoot->Reroot();
        return FRoot;
    }
    // Before lines move: a tree that undo items still hold becomes a version of its own that shares
    // the sections with it.
    void NewVersion();
    // Moves the boundaries from line from by delta, keeping the versions built on this tree as they are.
    void Shift(int from, int delta);
    // Sets fold states, keeping the versions built on this tree as they are; whether any changed.
    bool Fold(const std::vector<TLXSynMemoSection*>& sections, bool collapsed);
    // This root goes on in a family of its own with sections of its own (copies, or none); the family
    // it leaves keeps the sections its steps name, or goes with them when this root was alone in it.
    void LeaveFamily(bool keepSections);
    void Dissolve(TLXSynMemoSection* section, bool nested);
    void LayoutWalk(TLXSynMemoSection* root);
    // Whether the current layout can follow the lines from index on moving by a shift alone.
    bool LayoutFollowsShift(int index) const;
    // Moves the hidden ranges as the sections move for count lines inserted at index (count > 0) or one
    // line deleted there (count -1); false when a range would vanish, which a shift alone cannot give.
    bool ShiftHidden(int index, int count);

    TLXSynMemoModel* FOwner;
    TLXSMSectionClone* FRoot = nullptr;
    std::vector<THiddenRange> FHidden;
    int FLineCount = 0; // line count the layout was made for
    // The hidden ranges and levels are exactly what a walk of the tree for FLineCount lines gives: nothing
    // changed since the last walk but shifts of lines that the ranges followed.
    bool FLayoutCurrent = false;
    int FMaxLevel = 0;
    int FMaxVisibleLevel = 0;
};
