// Foldable sections: the tree of nested whole-line ranges, its markers in the text, folding, and the
// map between document lines and visible rows.
#pragma once

#include <cstddef>
#include <string>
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

// A node of the section tree; owns its children, which are ordered by FirstLine.
class TLXSynMemoSection {
public:
    TLXSynMemoSection() = default;
    virtual ~TLXSynMemoSection();
    TLXSynMemoSection(const TLXSynMemoSection&) = delete;
    TLXSynMemoSection& operator=(const TLXSynMemoSection&) = delete;

    // Sections come from a pool of the section manager's own: a copy of a tree of tens of thousands of
    // sections, which every undoable edit of the line structure makes, and freeing such trees would
    // otherwise be mostly the allocator's work. Sections are made and freed on one thread.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    int Count() const { return static_cast<int>(Children.size()); }
    // Child by index; raises EAssertionFailed "Bad nested section index: " + index outside 0..Count-1.
    TLXSynMemoSection* Child(int index) const;
    int IndexOf(const TLXSynMemoSection* child) const;
    // Index of the child that contains line, or -1.
    int ChildContaining(int line) const;

    TLXSynMemoSection* Parent = nullptr;
    int FirstLine = 0;
    int LastLine = 0;
    int Level = 0;
    bool Collapsed = false;
    std::vector<TLXSynMemoSection*> Children;
};

// The root of a tree; shared by the section manager and the undo items, freed with its last holder.
class TLXSMSectionClone : public TLXSynMemoSection {
public:
    int RefCount = 0;
    void AddRef() { ++RefCount; }
    // Frees the tree when the last holder lets go.
    static void Release(TLXSMSectionClone* root);
    // A deep copy with a reference count of 0.
    TLXSMSectionClone* Clone() const;
};

class TLXSynMemoSections {
public:
    explicit TLXSynMemoSections(TLXSynMemoModel* owner);
    ~TLXSynMemoSections();
    TLXSynMemoSections(const TLXSynMemoSections&) = delete;
    TLXSynMemoSections& operator=(const TLXSynMemoSections&) = delete;

    TLXSMSectionClone* Root() const { return FRoot; }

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

    void Dissolve(TLXSynMemoSection* section, bool nested);
    void LayoutWalk(TLXSynMemoSection* section, bool visible);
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
