// Foldable sections: the tree, its markers, its upkeep as lines come and go, folding and visible rows.
#include "editor/model/sections.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define KAVRO_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define KAVRO_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define KAVRO_POISON(p, n) ((void)(p), (void)(n))
#define KAVRO_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

#include "editor/model/line_store.h"
#include "editor/model/memo_model.h"
#include "platform/errors.h"

namespace {

// Slots of one size carved from blocks, with a free list through the free slots. The blocks go back
// when the last section is freed. A free slot is poisoned for the address sanitizer, so that a section
// used after it was freed is still caught.
class TSectionPool {
public:
    void* Take()
    {
        ++FLive;
        if (FFree != nullptr) {
            TSlot* slot = FFree;
            KAVRO_UNPOISON(slot, sizeof(TSlot));
            FFree = slot->Next;
            return slot;
        }
        // Fresh slots are handed out in order, so a block is touched only as far as it is used.
        if (FFresh == FFreshEnd) {
            FBlocks.emplace_back(new TSlot[kBlockSlots]);
            FFresh = FBlocks.back().get();
            FFreshEnd = FFresh + kBlockSlots;
        }
        return FFresh++;
    }
    void Give(void* p)
    {
        auto* slot = static_cast<TSlot*>(p);
        slot->Next = FFree;
        FFree = slot;
        KAVRO_POISON(slot, sizeof(TSlot));
        if (--FLive == 0)
            Reset();
    }

private:
    union TSlot {
        TSlot* Next;
        alignas(TLXSynMemoSection) unsigned char Bytes[sizeof(TLXSynMemoSection)];
    };
    static constexpr std::size_t kBlockSlots = 4096;

    void Reset()
    {
        for (const std::unique_ptr<TSlot[]>& block : FBlocks)
            KAVRO_UNPOISON(block.get(), kBlockSlots * sizeof(TSlot));
        FBlocks.clear();
        FFree = nullptr;
        FFresh = FFreshEnd = nullptr;
    }

    std::vector<std::unique_ptr<TSlot[]>> FBlocks;
    TSlot* FFree = nullptr;
    TSlot* FFresh = nullptr;
    TSlot* FFreshEnd = nullptr;
    std::size_t FLive = 0;
};

TSectionPool& SectionPool()
{
    // Never destroyed: sections of documents that outlive static destruction may still be freed.
    static TSectionPool* pool = new TSectionPool;
    return *pool;
}

void ShiftLevels(TLXSynMemoSection* section, int delta)
{
    section->Level += delta;
    for (TLXSynMemoSection* child : section->Children)
        ShiftLevels(child, delta);
}

void CopyChildren(const TLXSynMemoSection& from, TLXSynMemoSection& to)
{
    to.Children.reserve(from.Children.size());
    for (const TLXSynMemoSection* child : from.Children) {
        auto* copy = new TLXSynMemoSection;
        copy->Parent = &to;
        copy->FirstLine = child->FirstLine;
        copy->LastLine = child->LastLine;
        copy->Level = child->Level;
        copy->Collapsed = child->Collapsed;
        to.Children.push_back(copy);
        CopyChildren(*child, *copy);
    }
}

// Moves a whole subtree by delta lines.
void ShiftWhole(TLXSynMemoSection* section, int delta)
{
    section->FirstLine += delta;
    section->LastLine += delta;
    for (TLXSynMemoSection* child : section->Children)
        ShiftWhole(child, delta);
}

// The first child that ends at or after line. Siblings do not overlap, so they are ordered by their last
// lines too: every child before it ends above the line.
std::vector<TLXSynMemoSection*>::iterator FirstEndingFrom(TLXSynMemoSection* section, int line)
{
    return std::lower_bound(section->Children.begin(), section->Children.end(), line,
                            [](const TLXSynMemoSection* c, int l) { return c->LastLine < l; });
}

// Moves every section boundary at or after line from by delta lines: count lines inserted at index are
// a shift from index by count, one line deleted at index (no section boundary) a shift from index + 1 by
// -1. A section whose first line is moved moves down or up, one whose last line is moved grows or
// shrinks, one ending before from stays together with its children. Of the children of a section whose
// last line moves, those ending before from stay, at most one starts before from and is handled the same
// way, and the rest move whole.
void ShiftFrom(TLXSynMemoSection* root, int from, int delta)
{
    for (TLXSynMemoSection* section = root; section != nullptr;) {
        if (section->FirstLine >= from)
            section->FirstLine += delta;
        if (section->LastLine < from)
            return;
        section->LastLine += delta;
        auto it = FirstEndingFrom(section, from);
        TLXSynMemoSection* holder = nullptr;
        if (it != section->Children.end() && (*it)->FirstLine < from)
            holder = *it++;
        for (; it != section->Children.end(); ++it)
            ShiftWhole(*it, delta);
        section = holder;
    }
}

void DumpSection(const TLXSynMemoSection& section, std::string& out)
{
    out.append(static_cast<std::size_t>(section.Level) * 4, ' ');
    out += std::to_string(section.FirstLine) + ".." + std::to_string(section.LastLine) + " ";
    if (section.Collapsed)
        out += "Collapsed";
    out += "\r\n";
    for (const TLXSynMemoSection* child : section.Children)
        DumpSection(*child, out);
}

} // namespace

// ---- Nodes --------------------------------------------------------------------------------------

void* TLXSynMemoSection::operator new(std::size_t size)
{
    return size == sizeof(TLXSynMemoSection) ? SectionPool().Take() : ::operator new(size);
}

void TLXSynMemoSection::operator delete(void* p, std::size_t size)
{
    if (p == nullptr)
        return;
    if (size == sizeof(TLXSynMemoSection))
        SectionPool().Give(p);
    else
        ::operator delete(p);
}

TLXSynMemoSection::~TLXSynMemoSection()
{
    for (TLXSynMemoSection* child : Children)
        delete child;
}

TLXSynMemoSection* TLXSynMemoSection::Child(int index) const
{
    if (index < 0 || index >= Count())
        throw EAssertionFailed("Bad nested section index: " + std::to_string(index));
    return Children[static_cast<std::size_t>(index)];
}

int TLXSynMemoSection::IndexOf(const TLXSynMemoSection* child) const
{
    // Children are ordered by their first line.
    auto it = std::lower_bound(Children.begin(), Children.end(), child->FirstLine,
                               [](const TLXSynMemoSection* c, int line) { return c->FirstLine < line; });
    for (; it != Children.end() && (*it)->FirstLine == child->FirstLine; ++it)
        if (*it == child)
            return static_cast<int>(it - Children.begin());
    const auto found = std::find(Children.begin(), Children.end(), child);
    return found == Children.end() ? -1 : static_cast<int>(found - Children.begin());
}

int TLXSynMemoSection::ChildContaining(int line) const
{
    auto it = std::upper_bound(Children.begin(), Children.end(), line,
                               [](int l, const TLXSynMemoSection* c) { return l < c->FirstLine; });
    if (it == Children.begin())
        return -1;
    --it;
    return (*it)->LastLine >= line ? static_cast<int>(it - Children.begin()) : -1;
}

void TLXSMSectionClone::Release(TLXSMSectionClone* root)
{
    if (root != nullptr && --root->RefCount <= 0)
        delete root;
}

TLXSMSectionClone* TLXSMSectionClone::Clone() const
{
    auto* copy = new TLXSMSectionClone;
    copy->FirstLine = FirstLine;
    copy->LastLine = LastLine;
    copy->Level = 0;
    copy->Collapsed = false;
    try {
        CopyChildren(*this, *copy);
    } catch (...) {
        // Out of memory part way: the part copied so far goes with the copy.
        delete copy;
        throw;
    }
    return copy;
}

// ---- Manager ------------------------------------------------------------------------------------

TLXSynMemoSections::TLXSynMemoSections(TLXSynMemoModel* owner) : FOwner(owner)
{
    FRoot = new TLXSMSectionClone;
    FRoot->AddRef();
    Rebuild();
}

TLXSynMemoSections::~TLXSynMemoSections() { TLXSMSectionClone::Release(FRoot); }

void TLXSynMemoSections::Rebuild(const std::vector<TLXSectionSpan>& spans)
{
    if (FRoot->RefCount > 1) {
        // Undo items still hold this tree; they keep it and the live tree starts afresh.
        TLXSMSectionClone::Release(FRoot);
        FRoot = new TLXSMSectionClone;
        FRoot->AddRef();
    } else {
        for (TLXSynMemoSection* child : FRoot->Children)
            delete child;
        FRoot->Children.clear();
    }
    FLayoutCurrent = false;
    FRoot->FirstLine = -1;
    FRoot->LastLine = FOwner->Lines()->Count();
    FRoot->Level = 0;
    FRoot->Parent = nullptr;
    FRoot->Collapsed = false;

    // Each span goes into the innermost section so far that still contains its first line.
    TLXSynMemoSection* cur = FRoot;
    for (const TLXSectionSpan& span : spans) {
        while (cur != FRoot && cur->LastLine < span.FirstLine)
            cur = cur->Parent;
        auto* section = new TLXSynMemoSection;
        section->FirstLine = span.FirstLine;
        section->LastLine = span.LastLine;
        section->Level = cur->Level + 1;
        section->Parent = cur;
        section->Collapsed = span.Collapsed;
        cur->Children.push_back(section);
        cur = section;
    }
}

TLXSynMemoSection* TLXSynMemoSections::SectionOfLine(int line) const
{
    TLXSynMemoSection* section = FRoot;
    for (;;) {
        const int index = section->ChildContaining(line);
        if (index < 0)
            return section;
        section = section->Children[static_cast<std::size_t>(index)];
    }
}

TLXLineRole TLXSynMemoSections::LineRole(int line) const
{
    if (!FOwner->Lines()->IsValidLine(line))
        return TLXLineRole::Inner;
    const TLXSynMemoSection* section = SectionOfLine(line);
    if (section->Level == 0)
        return TLXLineRole::Inner;
    if (line == section->FirstLine)
        return section->Collapsed ? TLXLineRole::CollapsedOpener : TLXLineRole::Opener;
    if (line == section->LastLine)
        return TLXLineRole::Closer;
    return TLXLineRole::Inner;
}

bool TLXSynMemoSections::IsSectionVisible(TLXSynMemoSection* section)
{
    EnsureLayout();
    return LineRow(section->FirstLine) >= 0;
}

void TLXSynMemoSections::EnsureLayout()
{
    if (FOwner->Lines()->LayoutPending())
        UpdateLayout();
}

// ---- Line upkeep --------------------------------------------------------------------------------

void TLXSynMemoSections::LineDeleted(int index)
{
    Unshare();
    bool shift = true;
    if (LineRole(index) != TLXLineRole::Inner) {
        RemoveSection(index, false);
        shift = false;
    }
    shift = shift && LayoutFollowsShift(index) && index < FLineCount;
    ShiftFrom(FRoot, index + 1, -1);
    if (shift && ShiftHidden(index, -1))
        --FLineCount;
    else
        FLayoutCurrent = false;
    FOwner->Lines()->NoteSectionsChanged();
}

void TLXSynMemoSections::LinesInserted(int index, int count)
{
    Unshare();
    // Called after the lines are in: the layout was for the count before them.
    const bool shift =
        count > 0 && LayoutFollowsShift(index) && index <= FLineCount && FLineCount + count == FOwner->Lines()->Count();
    ShiftFrom(FRoot, index, count);
    if (shift && ShiftHidden(index, count))
        FLineCount += count;
    else
        FLayoutCurrent = false;
    FOwner->Lines()->NoteSectionsChanged();
}

// ---- Creating and removing ----------------------------------------------------------------------

void TLXSynMemoSections::Dissolve(TLXSynMemoSection* section, bool nested)
{
    TLXSynMemoSection* parent = section->Parent;
    const int k = parent->IndexOf(section);
    std::vector<TLXSynMemoSection*> children;
    children.swap(section->Children);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        TLXSynMemoSection* child = *it;
        ShiftLevels(child, -1);
        child->Parent = parent;
        parent->Children.insert(parent->Children.begin() + k + 1, child);
        if (nested)
            Dissolve(child, true);
    }
    parent->Children.erase(parent->Children.begin() + parent->IndexOf(section));
    delete section;
}

void TLXSynMemoSections::RemoveSection(int line, bool nested)
{
    EnsureLayout();
    TLXUpdateBracket bracket(FOwner->Lines());
    Unshare();
    TLXSynMemoSection* section = SectionOfLine(line);
    if (section->Level == 0 || !FOwner->Lines()->IsValidLine(line)) {
        return;
    }
    Dissolve(section, nested);
    FLayoutCurrent = false;
    FOwner->Lines()->NoteSectionsChanged();
    FOwner->InvalidateAll();
    FOwner->Lines()->SetModified(true);
    bracket.Close();
    FOwner->DoChange(ciText | ciSelection | ciSections);
}

TLXSynMemoSection* TLXSynMemoSections::AddSection(int first, int last, bool collapsed)
{
    TLXSynMemoStrings* lines = FOwner->Lines();
    EnsureLayout();
    TLXUpdateBracket bracket(FOwner->Lines());
    Unshare();
    // A section spans at least two existing lines.
    if (!lines->IsValidLine(first) || !lines->IsValidLine(last) || first >= last) {
        return nullptr;
    }
    {
        TLXSynMemoSection* firstSection = SectionOfLine(first);
        if (firstSection->Parent != nullptr && SectionOfLine(last) == firstSection->Parent &&
            LineRole(last) == TLXLineRole::Inner)
            RemoveSection(first, false);
    }
    TLXSynMemoSection* parent = SectionOfLine(first);
    if (SectionOfLine(last) != parent || LineRole(first) != TLXLineRole::Inner ||
        LineRole(last) != TLXLineRole::Inner) {
        return nullptr;
    }
    auto* section = new TLXSynMemoSection;
    section->Parent = parent;
    section->FirstLine = first;
    section->LastLine = last;
    section->Level = parent->Level + 1;
    section->Collapsed = collapsed;
    // Children of the parent that start inside the new range move into it, keeping their order.
    auto& siblings = parent->Children;
    auto begin = std::lower_bound(siblings.begin(), siblings.end(), first,
                                  [](const TLXSynMemoSection* c, int l) { return c->FirstLine < l; });
    auto end = begin;
    while (end != siblings.end() && (*end)->FirstLine <= last) {
        TLXSynMemoSection* child = *end;
        child->Parent = section;
        ShiftLevels(child, 1);
        section->Children.push_back(child);
        ++end;
    }
    const auto position = siblings.erase(begin, end);
    siblings.insert(position, section);
    FLayoutCurrent = false;

    lines->NoteSectionsChanged();
    FOwner->InvalidateAll();
    lines->SetModified(true);
    bracket.Close();
    FOwner->DoChange(ciText | ciSelection | ciSections);
    return section;
}

// ---- Folding ------------------------------------------------------------------------------------

namespace {

void SetCollapsedBelow(TLXSynMemoSection* section, bool collapsed)
{
    for (TLXSynMemoSection* child : section->Children) {
        SetCollapsedBelow(child, collapsed);
        if (child->Level != 0)
            child->Collapsed = collapsed;
    }
}

} // namespace

void TLXSynMemoSections::Collapse(int line, bool nested, bool keepOuter)
{
    EnsureLayout();
    TLXUpdateBracket bracket(FOwner->Lines());
    TLXSynMemoSection* section = SectionOfLine(line);
    if (nested)
        SetCollapsedBelow(section, true);
    if (section->Level != 0 && !keepOuter)
        section->Collapsed = true;
    FLayoutCurrent = false;
    FOwner->Lines()->NoteLayoutChanged();
    FOwner->InvalidateAll();
    bracket.Close();
    FOwner->DoChange(ciSections);
}

void TLXSynMemoSections::Expand(int line, bool nested, bool revealParents)
{
    EnsureLayout();
    TLXUpdateBracket bracket(FOwner->Lines());
    TLXSynMemoSection* section = SectionOfLine(line);
    section->Collapsed = false;
    if (nested)
        SetCollapsedBelow(section, false);
    if (revealParents)
        for (TLXSynMemoSection* p = section->Parent; p != nullptr && p->Level >= 1; p = p->Parent)
            p->Collapsed = false;
    FLayoutCurrent = false;
    FOwner->Lines()->NoteLayoutChanged();
    FOwner->InvalidateAll();
    bracket.Close();
    FOwner->DoChange(ciSections);
}

// ---- Layout -------------------------------------------------------------------------------------

void TLXSynMemoSections::LayoutWalk(TLXSynMemoSection* section, bool visible)
{
    FMaxLevel = std::max(FMaxLevel, section->Level);
    if (visible)
        FMaxVisibleLevel = std::max(FMaxVisibleLevel, section->Level);
    if (visible && section->Collapsed && section->Level > 0) {
        const int first = section->FirstLine + 1;
        const int last = std::min(section->LastLine, FLineCount - 1);
        if (first <= last) {
            const int before =
                FHidden.empty() ? 0 : FHidden.back().HiddenBefore + FHidden.back().Last - FHidden.back().First + 1;
            FHidden.push_back(THiddenRange{first, last, before});
        }
    }
    const bool childVisible = visible && !section->Collapsed;
    for (TLXSynMemoSection* child : section->Children) {
        // Sections past the end of the document (possible only mid-undo) take no part in the layout.
        if (child->FirstLine > FLineCount - 1)
            break;
        LayoutWalk(child, childVisible);
    }
}

bool TLXSynMemoSections::LayoutFollowsShift(int index) const
{
    // A walk clamps ranges at the document's end and leaves out sections past it; a shift can follow
    // neither, so the ranges are moved only when every section lies inside the lines the layout was for.
    // The last top-level section ends last of all.
    return FLayoutCurrent && index >= 0 && (FRoot->Children.empty() || FRoot->Children.back()->LastLine < FLineCount);
}

bool TLXSynMemoSections::ShiftHidden(int index, int count)
{
    // A range is the inner lines of one collapsed section: First is its first line + 1, Last its last
    // line. Both follow the section's lines as the tree shift moves them. Ranges ending before index
    // stay as they are.
    auto it = std::lower_bound(FHidden.begin(), FHidden.end(), index,
                               [](const THiddenRange& h, int l) { return h.Last < l; });
    int before = 0;
    if (it != FHidden.begin()) {
        const THiddenRange& prev = *(it - 1);
        before = prev.HiddenBefore + prev.Last - prev.First + 1;
    }
    for (; it != FHidden.end(); ++it) {
        if (count > 0) {
            if (it->First - 1 >= index)
                it->First += count;
            it->Last += count;
        } else {
            if (it->First - 1 > index)
                --it->First;
            if (it->Last > index)
                --it->Last;
        }
        if (it->First > it->Last)
            return false;
        it->HiddenBefore = before;
        before += it->Last - it->First + 1;
    }
    return true;
}

void TLXSynMemoSections::UpdateLayout()
{
    // The layout follows from the tree and the line count alone: when it is current for both (nothing
    // changed since the last walk, as after an undo of a typed character, or only lines moved and the
    // ranges followed them), a walk over every section would give the same rows again.
    const int lineCount = FOwner->Lines()->Count();
    if (!FLayoutCurrent || lineCount != FLineCount) {
        FLineCount = lineCount;
        FHidden.clear();
        FMaxLevel = 0;
        FMaxVisibleLevel = 0;
        LayoutWalk(FRoot, true);
        FLayoutCurrent = true;
    }
    FOwner->Lines()->NoteLayoutDone();
    FOwner->DoChange(ciSections);
}

int TLXSynMemoSections::RowCount() const
{
    int hidden = 0;
    if (!FHidden.empty())
        hidden = FHidden.back().HiddenBefore + FHidden.back().Last - FHidden.back().First + 1;
    return std::max(FOwner->Lines()->Count() - hidden, 0);
}

int TLXSynMemoSections::RowLine(int row) const
{
    if (row < 0 || row >= RowCount())
        return -1;
    // The last hidden range that starts at or before the row's line.
    auto it = std::upper_bound(FHidden.begin(), FHidden.end(), row,
                               [](int r, const THiddenRange& h) { return r < h.First - h.HiddenBefore; });
    if (it == FHidden.begin())
        return row;
    --it;
    const int line = row + it->HiddenBefore + (it->Last - it->First + 1);
    return line < FOwner->Lines()->Count() ? line : -1;
}

int TLXSynMemoSections::LineRow(int line) const
{
    if (!FOwner->Lines()->IsValidLine(line))
        return -1;
    auto it = std::upper_bound(FHidden.begin(), FHidden.end(), line,
                               [](int l, const THiddenRange& h) { return l < h.First; });
    if (it == FHidden.begin())
        return line;
    --it;
    if (line <= it->Last)
        return -1;
    return line - it->HiddenBefore - (it->Last - it->First + 1);
}

// ---- Sharing ------------------------------------------------------------------------------------

void TLXSynMemoSections::Unshare()
{
    if (FOwner->Lines()->Replaying() || FRoot->RefCount < 2)
        return;
    // The copy has the rows of the tree it copies: whatever layout is current stays current, and one
    // that is pending stays pending, so no walk is needed here.
    TLXSMSectionClone* copy = FRoot->Clone();
    TLXSMSectionClone::Release(FRoot);
    FRoot = copy;
    FRoot->AddRef();
    FOwner->DoChange(ciSections);
}

void TLXSynMemoSections::SetRoot(TLXSMSectionClone* root)
{
    if (root != FRoot) {
        TLXSMSectionClone::Release(FRoot);
        FRoot = root;
        FRoot->AddRef();
        FLayoutCurrent = false;
    }
    UpdateLayout();
}

// ---- Walking and dumping ------------------------------------------------------------------------

TLXSynMemoSection* TLXSynMemoSections::NextSection(TLXSynMemoSection* section) const
{
    if (section == nullptr)
        return nullptr;
    if (!section->Children.empty())
        return section->Children.front();
    for (TLXSynMemoSection* s = section; s->Parent != nullptr; s = s->Parent) {
        TLXSynMemoSection* parent = s->Parent;
        const int index = parent->IndexOf(s);
        if (index + 1 < parent->Count())
            return parent->Children[static_cast<std::size_t>(index + 1)];
    }
    return nullptr;
}

TLXSynMemoSection* TLXSynMemoSections::PrevSection(TLXSynMemoSection* section) const
{
    if (section == nullptr || section->Parent == nullptr)
        return nullptr;
    TLXSynMemoSection* parent = section->Parent;
    const int index = parent->IndexOf(section);
    if (index > 0) {
        TLXSynMemoSection* s = parent->Children[static_cast<std::size_t>(index - 1)];
        while (!s->Children.empty())
            s = s->Children.back();
        return s;
    }
    return parent->Parent == nullptr ? nullptr : parent;
}

std::string TLXSynMemoSections::DumpText() const
{
    std::string out = "Sections\r\n";
    DumpSection(*FRoot, out);
    out += "End of sections\r\n";
    return out;
}
