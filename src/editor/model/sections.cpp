// Foldable sections: the tree, its markers, its upkeep as lines come and go, folding and visible rows.
#include "editor/model/sections.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "editor/model/line_store.h"
#include "editor/model/memo_model.h"
#include "editor/model/section_arena.h"
#include "platform/errors.h"

// The walks down the tree, which pass on the moves of whole subtrees that are still due below a section.
struct TLXSectionWalk {
    // Makes the lines of the section's children current.
    static void PassDown(TLXSynMemoSection* section)
    {
        const int below = section->FBelow;
        if (below == 0)
            return;
        for (TLXSynMemoSection* child : section->Children) {
            child->FirstLine += below;
            child->LastLine += below;
            child->FBelow += below;
        }
        section->FBelow = 0;
    }

    static void NoteMovesDue(TLXSMSectionClone* root) { root->FFamily->MovesDue = true; }

    // Makes the lines of every section of the tree current.
    static void PassDownAll(TLXSMSectionClone* root)
    {
        if (!root->FFamily->MovesDue)
            return;
        std::vector<TLXSynMemoSection*> pending{root};
        while (!pending.empty()) {
            TLXSynMemoSection* s = pending.back();
            pending.pop_back();
            PassDown(s);
            pending.insert(pending.end(), s->Children.begin(), s->Children.end());
        }
        root->FFamily->MovesDue = false;
    }

    // Moves a whole subtree by delta lines: the section itself now, the sections below it when a walk
    // reaches them.
    static void MoveWhole(TLXSynMemoSection* section, int delta)
    {
        section->FirstLine += delta;
        section->LastLine += delta;
        section->FBelow += delta;
    }

    static void SetUp(TLXSynMemoSection* section, TLXSynMemoSection* parent)
    {
        // Only roots have level 0.
        if (parent != nullptr && parent->Level == 0)
            section->FUp = reinterpret_cast<std::uintptr_t>(static_cast<TLXSMSectionClone*>(parent)->FFamily) | 1;
        else
            section->FUp = reinterpret_cast<std::uintptr_t>(parent);
    }
};

// The walks over whole subtrees keep their own list of sections still to visit rather than recursing:
// a file of nothing but opening markers nests its sections as deep as it is long.

namespace {

// A section from the arena that the list it goes into draws on.
TLXSynMemoSection* NewSection(const TLXSectionList& into)
{
    TLXSectionArena* arena = into.get_allocator().Arena;
    return new (SectionArenaTake(arena, sizeof(TLXSynMemoSection))) TLXSynMemoSection(arena);
}

// Frees one section, whose children have gone elsewhere.
void FreeSection(TLXSynMemoSection* section)
{
    TLXSectionArena* arena = section->Children.get_allocator().Arena;
    section->~TLXSynMemoSection();
    SectionArenaGive(arena, section, sizeof(TLXSynMemoSection));
}

// A root's family goes, and with its arena every section and list of the tree at once.
void DropFamily(TLXSectionFamily* family, TLXSectionList& rootChildren)
{
    // The root's own list gives its room back before the arena goes.
    TLXSectionList().swap(rootChildren);
    delete family->Arena;
    delete family;
}

void ShiftLevels(TLXSynMemoSection* section, int delta)
{
    std::vector<TLXSynMemoSection*> pending{section};
    while (!pending.empty()) {
        TLXSynMemoSection* s = pending.back();
        pending.pop_back();
        s->Level += delta;
        pending.insert(pending.end(), s->Children.begin(), s->Children.end());
    }
}

// Copies the sections below from, whose lines are all current, in pre-order, so that the copies lie in
// memory in the order the tree is walked.
void CopyChildren(const TLXSynMemoSection& from, TLXSynMemoSection& to)
{
    struct TFrame {
        const TLXSynMemoSection* Source;
        TLXSynMemoSection* Target;
        std::size_t Next;
    };
    to.Children.reserve(from.Children.size());
    std::vector<TFrame> frames{{&from, &to, 0}};
    while (!frames.empty()) {
        TFrame& frame = frames.back();
        if (frame.Next == frame.Source->Children.size()) {
            frames.pop_back();
            continue;
        }
        const TLXSynMemoSection* child = frame.Source->Children[frame.Next++];
        TLXSynMemoSection* target = frame.Target;
        TLXSynMemoSection* copy = NewSection(target->Children);
        copy->SetParent(target);
        copy->FirstLine = child->FirstLine;
        copy->LastLine = child->LastLine;
        copy->Level = child->Level;
        copy->Collapsed = child->Collapsed;
        target->Children.push_back(copy);
        if (!child->Children.empty()) {
            copy->Children.reserve(child->Children.size());
            frames.push_back(TFrame{child, copy, 0});
        }
    }
}

// The first child that ends at or after line. Siblings do not overlap, so they are ordered by their last
// lines too: every child before it ends above the line.
TLXSectionList::iterator FirstEndingFrom(TLXSynMemoSection* section, int line)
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
void ShiftFrom(TLXSMSectionClone* root, int from, int delta)
{
    for (TLXSynMemoSection* section = root; section != nullptr;) {
        if (section->FirstLine >= from)
            section->FirstLine += delta;
        if (section->LastLine < from)
            return;
        section->LastLine += delta;
        TLXSectionWalk::PassDown(section);
        auto it = FirstEndingFrom(section, from);
        TLXSynMemoSection* holder = nullptr;
        if (it != section->Children.end() && (*it)->FirstLine < from)
            holder = *it++;
        if (it != section->Children.end())
            TLXSectionWalk::NoteMovesDue(root);
        for (; it != section->Children.end(); ++it)
            TLXSectionWalk::MoveWhole(*it, delta);
        section = holder;
    }
}

// Takes one step on the tree under root and gives the step that takes it back. A shift is taken back
// exactly as long as no boundary lies in the lines it closes up, which holds for every shift made
// here: a line deleted that bounds a section dissolves the section first.
TLXSectionStep Apply(TLXSMSectionClone* root, const TLXSectionStep& step)
{
    if (step.Node != nullptr) {
        const TLXSectionStep back{step.Node, 0, 0, step.Node->Collapsed};
        step.Node->Collapsed = step.Collapsed;
        return back;
    }
    ShiftFrom(root, step.From, step.Delta);
    return TLXSectionStep{nullptr, step.From + step.Delta, -step.Delta, false};
}

void CollectBelow(TLXSynMemoSection* section, std::vector<TLXSynMemoSection*>& out)
{
    std::vector<TLXSynMemoSection*> pending(section->Children.begin(), section->Children.end());
    while (!pending.empty()) {
        TLXSynMemoSection* s = pending.back();
        pending.pop_back();
        out.push_back(s);
        pending.insert(pending.end(), s->Children.begin(), s->Children.end());
    }
}

void DumpSection(TLXSynMemoSection& root, std::string& out)
{
    std::vector<TLXSynMemoSection*> pending{&root};
    while (!pending.empty()) {
        TLXSynMemoSection* section = pending.back();
        pending.pop_back();
        out.append(static_cast<std::size_t>(section->Level) * 4, ' ');
        out += std::to_string(section->FirstLine) + ".." + std::to_string(section->LastLine) + " ";
        if (section->Collapsed)
            out += "Collapsed";
        out += "\r\n";
        TLXSectionWalk::PassDown(section);
        // The first child on top, to come next.
        pending.insert(pending.end(), section->Children.rbegin(), section->Children.rend());
    }
}

} // namespace

// ---- Nodes --------------------------------------------------------------------------------------

void TLXSynMemoSection::SetParent(TLXSynMemoSection* parent) { TLXSectionWalk::SetUp(this, parent); }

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

// ---- Versions -----------------------------------------------------------------------------------

TLXSMSectionClone::TLXSMSectionClone()
{
    auto family = std::make_unique<TLXSectionFamily>();
    auto arena = std::make_unique<TLXSectionArena>();
    family->Members.push_back(this);
    family->Current = this;
    Children = TLXSectionList(TLXSectionAllocator<TLXSynMemoSection*>(arena.get()));
    family->Arena = arena.release();
    FFamily = family.release();
}

TLXSMSectionClone::TLXSMSectionClone(TLXSectionFamily* family) : FFamily(family)
{
    Children = TLXSectionList(TLXSectionAllocator<TLXSynMemoSection*>(family->Arena));
    family->Members.push_back(this);
}

TLXSMSectionClone::~TLXSMSectionClone()
{
    // Only a root alone in its family, or one that has left it, is freed; one alone takes its
    // sections with it.
    if (FFamily != nullptr)
        DropFamily(FFamily, Children);
}

void TLXSMSectionClone::Release(TLXSMSectionClone* root)
{
    if (root == nullptr || --root->RefCount > 0)
        return;
    if (root->FFamily->Members.size() == 1) {
        delete root;
        return;
    }
    // A current member stays for its sections, which the others build on, until another member
    // becomes current or the others go too.
    if (root->IsCurrent())
        return;
    root->Leave();
    delete root;
}

void TLXSMSectionClone::TakeSections(TLXSMSectionClone* from)
{
    // Top-level sections know the family, not the root: nothing in them changes.
    Children = std::move(from->Children);
    from->Children.clear();
}

std::vector<TLXSMSectionClone*> TLXSMSectionClone::Dependents() const
{
    std::vector<TLXSMSectionClone*> out;
    if (FFamily->Members.size() > 1)
        for (TLXSMSectionClone* member : FFamily->Members)
            if (member->FBase == this)
                out.push_back(member);
    return out;
}

void TLXSMSectionClone::Reroot()
{
    // Along the members between this one and the current one, each becomes current in turn.
    std::vector<TLXSMSectionClone*> path;
    for (TLXSMSectionClone* member = this; member != FFamily->Current; member = member->FBase)
        path.push_back(member);
    for (auto it = path.rbegin(); it != path.rend(); ++it)
        (*it)->StepIn();
}

void TLXSMSectionClone::StepIn()
{
    TLXSectionFamily* family = FFamily;
    TLXSMSectionClone* current = FBase;
    std::vector<TLXSectionStep> back;
    back.reserve(FSteps.size());
    // The steps move the root's last line too; the current member keeps its own.
    const int lastLine = current->LastLine;
    for (auto it = FSteps.rbegin(); it != FSteps.rend(); ++it)
        back.push_back(Apply(current, *it));
    current->LastLine = lastLine;
    TakeSections(current);
    std::vector<TLXSectionStep>().swap(FSteps);
    FBase = nullptr;
    // The steps taken back, in the order taken, are the way back read from its end.
    current->FBase = this;
    current->FSteps = std::move(back);
    family->Current = this;
    if (current->RefCount <= 0) {
        current->Leave();
        delete current;
    }
}

void TLXSMSectionClone::Leave()
{
    TLXSectionFamily* family = FFamily;
    for (TLXSMSectionClone* member : family->Members) {
        if (member->FBase == this) {
            member->FBase = FBase;
            member->FSteps.insert(member->FSteps.end(), FSteps.begin(), FSteps.end());
        }
    }
    family->Members.erase(std::find(family->Members.begin(), family->Members.end(), this));
    FFamily = nullptr;
    FBase = nullptr;
    FSteps.clear();
    // The one left alone is current; one that no one holds goes with its sections.
    TLXSMSectionClone* last = family->Members.front();
    if (family->Members.size() == 1 && last->RefCount <= 0)
        delete last;
}

void TLXSMSectionClone::Materialize()
{
    if (!IsCurrent())
        Reroot();
    TLXSectionWalk::PassDownAll(this);
}

TLXSMSectionClone* TLXSMSectionClone::Clone()
{
    Materialize();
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
        LeaveFamily(false);
    }
    FLayoutCurrent = false;
    FRoot->FirstLine = -1;
    FRoot->LastLine = FOwner->Lines()->Count();
    FRoot->Level = 0;
    FRoot->Collapsed = false;

    // Each span goes into the innermost section so far that still contains its first line.
    TLXSynMemoSection* cur = FRoot;
    for (const TLXSectionSpan& span : spans) {
        while (cur != FRoot && cur->LastLine < span.FirstLine)
            cur = cur->Parent();
        TLXSynMemoSection* section = NewSection(FRoot->Children);
        section->FirstLine = span.FirstLine;
        section->LastLine = span.LastLine;
        section->Level = cur->Level + 1;
        section->SetParent(cur);
        section->Collapsed = span.Collapsed;
        cur->Children.push_back(section);
        cur = section;
    }
}

TLXSMSectionClone* TLXSynMemoSections::Root() const
{
    TLXSMSectionClone* root = Tree();
    TLXSectionWalk::PassDownAll(root);
    return root;
}

TLXSynMemoSection* TLXSynMemoSections::SectionOfLine(int line) const
{
    TLXSynMemoSection* section = Tree();
    for (;;) {
        TLXSectionWalk::PassDown(section);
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
    bool shift = true;
    if (LineRole(index) != TLXLineRole::Inner) {
        Unshare();
        RemoveSection(index, false);
        shift = false;
    } else {
        NewVersion();
    }
    shift = shift && LayoutFollowsShift(index) && index < FLineCount;
    Shift(index + 1, -1);
    if (shift && ShiftHidden(index, -1))
        --FLineCount;
    else
        FLayoutCurrent = false;
    FOwner->Lines()->NoteSectionsChanged();
}

void TLXSynMemoSections::LinesInserted(int index, int count)
{
    Tree();
    NewVersion();
    // Called after the lines are in: the layout was for the count before them.
    const bool shift =
        count > 0 && LayoutFollowsShift(index) && index <= FLineCount && FLineCount + count == FOwner->Lines()->Count();
    Shift(index, count);
    if (shift && ShiftHidden(index, count))
        FLineCount += count;
    else
        FLayoutCurrent = false;
    FOwner->Lines()->NoteSectionsChanged();
}

// ---- Creating and removing ----------------------------------------------------------------------

void TLXSynMemoSections::Dissolve(TLXSynMemoSection* section, bool nested)
{
    TLXSynMemoSection* parent = section->Parent();
    const auto at = static_cast<std::ptrdiff_t>(parent->IndexOf(section));
    TLXSectionList children(section->Children.get_allocator());
    children.swap(section->Children);
    if (nested) {
        // Every section inside goes too.
        parent->Children.erase(parent->Children.begin() + at);
        std::vector<TLXSynMemoSection*> below(children.begin(), children.end());
        while (!below.empty()) {
            TLXSynMemoSection* s = below.back();
            below.pop_back();
            below.insert(below.end(), s->Children.begin(), s->Children.end());
            FreeSection(s);
        }
    } else {
        // The children take the section's place, a level up and in their order. The section was handed
        // out, so their lines are current.
        parent->Children.reserve(parent->Children.size() + children.size());
        for (TLXSynMemoSection* child : children) {
            ShiftLevels(child, -1);
            child->SetParent(parent);
        }
        parent->Children.erase(parent->Children.begin() + at);
        parent->Children.insert(parent->Children.begin() + at, children.begin(), children.end());
    }
    FreeSection(section);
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
        if (firstSection->Parent() != nullptr && SectionOfLine(last) == firstSection->Parent() &&
            LineRole(last) == TLXLineRole::Inner)
            RemoveSection(first, false);
    }
    TLXSynMemoSection* parent = SectionOfLine(first);
    if (SectionOfLine(last) != parent || LineRole(first) != TLXLineRole::Inner ||
        LineRole(last) != TLXLineRole::Inner) {
        return nullptr;
    }
    TLXSynMemoSection* section = NewSection(parent->Children);
    section->SetParent(parent);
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
        child->SetParent(section);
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

void TLXSynMemoSections::Collapse(int line, bool nested, bool keepOuter)
{
    EnsureLayout();
    TLXUpdateBracket bracket(FOwner->Lines());
    TLXSynMemoSection* section = SectionOfLine(line);
    std::vector<TLXSynMemoSection*> folds;
    if (nested)
        CollectBelow(section, folds);
    if (section->Level != 0 && !keepOuter)
        folds.push_back(section);
    // Rows follow from the fold states alone: when none changed, the layout stays as it is.
    if (Fold(folds, true))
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
    std::vector<TLXSynMemoSection*> folds{section};
    if (nested)
        CollectBelow(section, folds);
    if (revealParents)
        for (TLXSynMemoSection* p = section->Parent(); p != nullptr && p->Level >= 1; p = p->Parent())
            folds.push_back(p);
    if (Fold(folds, false))
        FLayoutCurrent = false;
    FOwner->Lines()->NoteLayoutChanged();
    FOwner->InvalidateAll();
    bracket.Close();
    FOwner->DoChange(ciSections);
}

// ---- Layout -------------------------------------------------------------------------------------

void TLXSynMemoSections::LayoutWalk(TLXSynMemoSection* root)
{
    // Depth first and in the order of the lines, so that the hidden ranges come in that order.
    struct TFrame {
        TLXSynMemoSection* Section;
        bool ChildVisible;
        std::size_t Next;
        std::size_t End;
    };
    std::vector<TFrame> frames;
    const auto visit = [&](TLXSynMemoSection* section, bool visible) {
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
        if (section->Children.empty())
            return;
        TLXSectionWalk::PassDown(section);
        // Sections past the end of the document (possible only mid-undo) take no part in the layout; the
        // children are in the order of their lines, so those before the first such one do.
        const TLXSectionList& children = section->Children;
        std::size_t end = 0;
        while (end < children.size() && children[end]->FirstLine <= FLineCount - 1)
            ++end;
        frames.push_back(TFrame{section, visible && !section->Collapsed, 0, end});
    };
    visit(root, true);
    while (!frames.empty()) {
        TFrame& frame = frames.back();
        if (frame.Next == frame.End) {
            frames.pop_back();
            continue;
        }
        TLXSynMemoSection* child = frame.Section->Children[frame.Next++];
        visit(child, frame.ChildVisible);
    }
}

bool TLXSynMemoSections::LayoutFollowsShift(int index) const
{
    Tree();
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
    Tree();
    if (!FLayoutCurrent || lineCount != FLineCount) {
        FLineCount = lineCount;
        FHidden.clear();
        FMaxLevel = 0;
        FMaxVisibleLevel = 0;
        LayoutWalk(FRoot);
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
    Tree();
    if (!FOwner->Lines()->Replaying() && FRoot->RefCount >= 2) {
        // The copy has the rows of the tree it copies: whatever layout is current stays current, and one
        // that is pending stays pending, so no walk is needed here.
        TLXSMSectionClone* copy = FRoot->Clone();
        TLXSMSectionClone::Release(FRoot);
        FRoot = copy;
        FRoot->AddRef();
        FOwner->DoChange(ciSections);
    } else if (FRoot->FFamily->Members.size() > 1) {
        LeaveFamily(true);
    }
}

void TLXSynMemoSections::LeaveFamily(bool keepSections)
{
    std::unique_ptr<TLXSMSectionClone> own(keepSections ? FRoot->Clone() : new TLXSMSectionClone);
    TLXSectionFamily* family = FRoot->FFamily;
    if (family->Members.size() > 1) {
        // The family keeps the sections themselves, which its steps name, under a root that no one
        // holds: it stays for them until another member becomes current or the others go.
        std::unique_ptr<TLXSMSectionClone> keeper(new TLXSMSectionClone(family));
        keeper->FirstLine = FRoot->FirstLine;
        keeper->LastLine = FRoot->LastLine;
        keeper->TakeSections(FRoot);
        for (TLXSMSectionClone* member : family->Members)
            if (member->FBase == FRoot)
                member->FBase = keeper.get();
        family->Members.erase(std::find(family->Members.begin(), family->Members.end(), FRoot));
        family->Current = keeper.release();
    } else {
        DropFamily(family, FRoot->Children);
    }
    // This root takes the place of the copy in the copy's family, with its sections.
    TLXSectionFamily* mine = own->FFamily;
    own->FFamily = nullptr;
    mine->Members.front() = FRoot;
    mine->Current = FRoot;
    FRoot->FFamily = mine;
    FRoot->TakeSections(own.get());
}

void TLXSynMemoSections::NewVersion()
{
    if (FOwner->Lines()->Replaying() || FRoot->RefCount < 2)
        return;
    // The new root takes the sections over; the one the undo items hold keeps the way back to them.
    TLXSectionFamily* family = FRoot->FFamily;
    std::unique_ptr<TLXSMSectionClone> root(new TLXSMSectionClone(family));
    root->FirstLine = FRoot->FirstLine;
    root->LastLine = FRoot->LastLine;
    root->TakeSections(FRoot);
    FRoot->FBase = root.get();
    family->Current = root.get();
    TLXSMSectionClone::Release(FRoot);
    FRoot = root.release();
    FRoot->AddRef();
    FOwner->DoChange(ciSections);
}

void TLXSynMemoSections::Shift(int from, int delta)
{
    // Versions built on this tree get the step back, so that theirs stays as it was.
    const std::vector<TLXSMSectionClone*> dependents = FRoot->Dependents();
    for (TLXSMSectionClone* member : dependents)
        member->FSteps.reserve(member->FSteps.size() + 1);
    const TLXSectionStep back = Apply(FRoot, TLXSectionStep{nullptr, from, delta, false});
    for (TLXSMSectionClone* member : dependents) {
        // Lines deleted one by one at a place give steps back that open up lines at the same place
        // again and again: two such steps, the second opening from within the lines the first opened,
        // are one step opening them all. Replaying the way back stays one shift per edit that way.
        TLXSectionStep* next = member->FSteps.empty() ? nullptr : &member->FSteps.back();
        if (next != nullptr && next->Node == nullptr && back.Delta > 0 && next->Delta > 0 && back.From <= next->From &&
            next->From <= back.From + back.Delta) {
            next->From = back.From;
            next->Delta += back.Delta;
        } else {
            member->FSteps.push_back(back);
        }
    }
}

bool TLXSynMemoSections::Fold(const std::vector<TLXSynMemoSection*>& sections, bool collapsed)
{
    bool changed = false;
    const std::vector<TLXSMSectionClone*> dependents = FRoot->Dependents();
    for (TLXSMSectionClone* member : dependents)
        member->FSteps.reserve(member->FSteps.size() + sections.size());
    for (TLXSynMemoSection* section : sections) {
        if (section->Collapsed == collapsed)
            continue;
        const TLXSectionStep back = Apply(FRoot, TLXSectionStep{section, 0, 0, collapsed});
        for (TLXSMSectionClone* member : dependents)
            member->FSteps.push_back(back);
        changed = true;
    }
    return changed;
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
    Tree();
    if (section == nullptr)
        return nullptr;
    TLXSectionWalk::PassDown(section);
    if (!section->Children.empty())
        return section->Children.front();
    for (TLXSynMemoSection* s = section; s->Parent() != nullptr; s = s->Parent()) {
        TLXSynMemoSection* parent = s->Parent();
        const int index = parent->IndexOf(s);
        if (index + 1 < parent->Count())
            return parent->Children[static_cast<std::size_t>(index + 1)];
    }
    return nullptr;
}

TLXSynMemoSection* TLXSynMemoSections::PrevSection(TLXSynMemoSection* section) const
{
    Tree();
    if (section == nullptr || section->Parent() == nullptr)
        return nullptr;
    TLXSynMemoSection* parent = section->Parent();
    const int index = parent->IndexOf(section);
    if (index > 0) {
        TLXSynMemoSection* s = parent->Children[static_cast<std::size_t>(index - 1)];
        for (TLXSectionWalk::PassDown(s); !s->Children.empty(); TLXSectionWalk::PassDown(s))
            s = s->Children.back();
        return s;
    }
    return parent->Parent() == nullptr ? nullptr : parent;
}

std::string TLXSynMemoSections::DumpText() const
{
    std::string out = "Sections\r\n";
    DumpSection(*Tree(), out);
    out += "End of sections\r\n";
    return out;
}
