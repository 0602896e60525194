// Versions of a section tree that share their sections: the nodes, the roots and the steps between them.
#include "document/sections/section_versions.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "document/sections/section_arena.h"
#include "platform/errors.h"

namespace kavro::document {

// A section from the arena that the list it goes into draws on.
Section* newSection(const SectionList& into)
{
    SectionArena* arena = into.get_allocator().arena;
    return new (sectionArenaTake(arena, sizeof(Section))) Section(arena);
}

// Frees one section, whose children have gone elsewhere.
void freeSection(Section* section)
{
    SectionArena* arena = section->children.get_allocator().arena;
    section->~Section();
    sectionArenaGive(arena, section, sizeof(Section));
}

namespace {

// A root's family goes, and with its arena every section and list of the tree at once.
void dropFamily(SectionVersions* family, SectionList& rootChildren)
{
    // The root's own list gives its room back before the arena goes.
    SectionList().swap(rootChildren);
    delete family->arena;
    delete family;
}

// Copies the sections below from, whose lines are all current, in pre-order, so that the copies lie in
// memory in the order the tree is walked.
void copyChildren(const Section& from, Section& to)
{
    struct Frame {
        const Section* source;
        Section* target;
        std::size_t next;
    };
    to.children.reserve(from.children.size());
    std::vector<Frame> frames{{&from, &to, 0}};
    while (!frames.empty()) {
        Frame& frame = frames.back();
        if (frame.next == frame.source->children.size()) {
            frames.pop_back();
            continue;
        }
        const Section* child = frame.source->children[frame.next++];
        Section* target = frame.target;
        Section* copy = newSection(target->children);
        copy->setParent(target);
        SectionBounds::first(*copy) = SectionBounds::first(*child);
        SectionBounds::last(*copy) = SectionBounds::last(*child);
        copy->level = child->level;
        copy->collapsed = child->collapsed;
        target->children.push_back(copy);
        if (!child->children.empty()) {
            copy->children.reserve(child->children.size());
            frames.push_back(Frame{child, copy, 0});
        }
    }
}

// The first child that ends at or after line. Siblings do not overlap, so they are ordered by their last
// lines too: every child before it ends above the line.
SectionList::iterator firstEndingFrom(Section* section, int line)
{
    return std::lower_bound(section->children.begin(), section->children.end(), line,
                            [](const Section* c, int l) { return SectionBounds::last(*c) < l; });
}

// Moves every section boundary at or after line from by delta lines: count lines inserted at index are
// a shift from index by count, one line deleted at index (no section boundary) a shift from index + 1 by
// -1. A section whose first line is moved moves down or up, one whose last line is moved grows or
// shrinks, one ending before from stays together with its children. Of the children of a section whose
// last line moves, those ending before from stay, at most one starts before from and is handled the same
// way, and the rest move whole.
void shiftFrom(SectionRoot* root, int from, int delta)
{
    for (Section* section = root; section != nullptr;) {
        if (SectionBounds::first(*section) >= from)
            SectionBounds::first(*section) += delta;
        if (SectionBounds::last(*section) < from)
            return;
        SectionBounds::last(*section) += delta;
        SectionWalk::passDown(section);
        auto it = firstEndingFrom(section, from);
        Section* holder = nullptr;
        if (it != section->children.end() && SectionBounds::first(*(*it)) < from)
            holder = *it++;
        if (it != section->children.end())
            SectionWalk::noteMovesDue(root);
        for (; it != section->children.end(); ++it)
            SectionWalk::moveWhole(*it, delta);
        section = holder;
    }
}

// Takes one step on the tree under root and gives the step that takes it back. A shift is taken back
// exactly as long as no boundary lies in the lines it closes up, which holds for every shift made
// here: a line deleted that bounds a section dissolves the section first.
SectionStep apply(SectionRoot* root, const SectionStep& step)
{
    if (step.node != nullptr) {
        const SectionStep back{step.node, 0, 0, step.node->collapsed};
        step.node->collapsed = step.collapsed;
        return back;
    }
    shiftFrom(root, step.from, step.delta);
    return SectionStep{nullptr, step.from + step.delta, -step.delta, false};
}

} // namespace

// ---- Nodes --------------------------------------------------------------------------------------

void Section::setParent(Section* parent) { SectionWalk::SetUp(this, parent); }

Section* Section::child(int index) const
{
    if (index < 0 || index >= count())
        throw platform::InvariantError("Bad nested section index: " + std::to_string(index));
    return children[static_cast<std::size_t>(index)];
}

int Section::indexOf(const Section* child) const
{
    // Children are ordered by their first line.
    auto it = std::lower_bound(children.begin(), children.end(), SectionBounds::first(*child),
                               [](const Section* c, int line) { return SectionBounds::first(*c) < line; });
    for (; it != children.end() && SectionBounds::first(*(*it)) == SectionBounds::first(*child); ++it)
        if (*it == child)
            return static_cast<int>(it - children.begin());
    const auto found = std::find(children.begin(), children.end(), child);
    return found == children.end() ? -1 : static_cast<int>(found - children.begin());
}

int Section::childContaining(int line) const
{
    auto it = std::upper_bound(children.begin(), children.end(), line,
                               [](int l, const Section* c) { return l < SectionBounds::first(*c); });
    if (it == children.begin())
        return -1;
    --it;
    return SectionBounds::last(*(*it)) >= line ? static_cast<int>(it - children.begin()) : -1;
}

// ---- Versions -----------------------------------------------------------------------------------

SectionRoot::SectionRoot()
{
    auto family = std::make_unique<SectionVersions>();
    auto arena = std::make_unique<SectionArena>();
    family->members.push_back(this);
    family->current = this;
    children = SectionList(SectionAllocator<Section*>(arena.get()));
    family->arena = arena.release();
    m_family = family.release();
}

SectionRoot::SectionRoot(SectionVersions* family) : m_family(family)
{
    children = SectionList(SectionAllocator<Section*>(family->arena));
    family->members.push_back(this);
}

SectionRoot::~SectionRoot()
{
    // Only a root alone in its family, or one that has left it, is freed; one alone takes its
    // sections with it.
    if (m_family != nullptr)
        dropFamily(m_family, children);
}

void SectionRoot::release(SectionRoot* root)
{
    if (root == nullptr || --root->refCount > 0)
        return;
    if (root->m_family->members.size() == 1) {
        delete root;
        return;
    }
    // A current member stays for its sections, which the others build on, until another member
    // becomes current or the others go too.
    if (root->isCurrent())
        return;
    root->leave();
    delete root;
}

void SectionRoot::takeSections(SectionRoot* from)
{
    // Top-level sections know the family, not the root: nothing in them changes.
    children = std::move(from->children);
    from->children.clear();
}

std::vector<SectionRoot*> SectionRoot::dependents() const
{
    std::vector<SectionRoot*> out;
    if (m_family->members.size() > 1)
        for (SectionRoot* member : m_family->members)
            if (member->m_base == this)
                out.push_back(member);
    return out;
}

void SectionRoot::reroot()
{
    // Along the members between this one and the current one, each becomes current in turn.
    std::vector<SectionRoot*> path;
    for (SectionRoot* member = this; member != m_family->current; member = member->m_base)
        path.push_back(member);
    for (auto it = path.rbegin(); it != path.rend(); ++it)
        (*it)->stepIn();
}

void SectionRoot::stepIn()
{
    SectionVersions* family = m_family;
    SectionRoot* current = m_base;
    std::vector<SectionStep> back;
    back.reserve(m_steps.size());
    // The steps move the root's last line too; the current member keeps its own.
    const int lastLine = SectionBounds::last(*current);
    for (auto it = m_steps.rbegin(); it != m_steps.rend(); ++it)
        back.push_back(apply(current, *it));
    SectionBounds::last(*current) = lastLine;
    takeSections(current);
    std::vector<SectionStep>().swap(m_steps);
    m_base = nullptr;
    // The steps taken back, in the order taken, are the way back read from its end.
    current->m_base = this;
    current->m_steps = std::move(back);
    family->current = this;
    if (current->refCount <= 0) {
        current->leave();
        delete current;
    }
}

void SectionRoot::leave()
{
    SectionVersions* family = m_family;
    for (SectionRoot* member : family->members) {
        if (member->m_base == this) {
            member->m_base = m_base;
            member->m_steps.insert(member->m_steps.end(), m_steps.begin(), m_steps.end());
        }
    }
    family->members.erase(std::find(family->members.begin(), family->members.end(), this));
    m_family = nullptr;
    m_base = nullptr;
    m_steps.clear();
    // The one left alone is current; one that no one holds goes with its sections.
    SectionRoot* last = family->members.front();
    if (family->members.size() == 1 && last->refCount <= 0)
        delete last;
}

void SectionRoot::makeCurrent()
{
    if (!isCurrent())
        reroot();
    SectionWalk::passDownAll(this);
}

SectionRoot* SectionRoot::clone()
{
    makeCurrent();
    auto* copy = new SectionRoot;
    SectionBounds::first(*copy) = m_firstLine;
    SectionBounds::last(*copy) = m_lastLine;
    copy->level = 0;
    copy->collapsed = false;
    try {
        copyChildren(*this, *copy);
    } catch (...) {
        // Out of memory part way: the part copied so far goes with the copy.
        delete copy;
        throw;
    }
    return copy;
}

// ---- The live tree's versions ------------------------------------------------------------------

SectionRoot* SectionRoot::branch()
{
    std::unique_ptr<SectionRoot> root(new SectionRoot(m_family));
    SectionBounds::first(*root) = m_firstLine;
    SectionBounds::last(*root) = m_lastLine;
    root->takeSections(this);
    m_base = root.get();
    m_family->current = root.get();
    return root.release();
}

void SectionRoot::goAlone(bool keepSections)
{
    std::unique_ptr<SectionRoot> own(keepSections ? clone() : new SectionRoot);
    SectionVersions* family = m_family;
    if (family->members.size() > 1) {
        // The family keeps the sections themselves, which its steps name, under a root that no one
        // holds: it stays for them until another member becomes current or the others go.
        std::unique_ptr<SectionRoot> keeper(new SectionRoot(family));
        SectionBounds::first(*keeper) = SectionBounds::first(*this);
        SectionBounds::last(*keeper) = SectionBounds::last(*this);
        keeper->takeSections(this);
        for (SectionRoot* member : family->members)
            if (member->m_base == this)
                member->m_base = keeper.get();
        family->members.erase(std::find(family->members.begin(), family->members.end(), this));
        family->current = keeper.release();
    } else {
        dropFamily(family, children);
    }
    // This root takes the place of the copy in the copy's family, with its sections.
    SectionVersions* mine = own->m_family;
    own->m_family = nullptr;
    mine->members.front() = this;
    mine->current = this;
    m_family = mine;
    takeSections(own.get());
}

void SectionRoot::shift(int from, int delta)
{
    // Versions built on this tree get the step back, so that theirs stays as it was.
    const std::vector<SectionRoot*> building = dependents();
    for (SectionRoot* member : building)
        member->m_steps.reserve(member->m_steps.size() + 1);
    const SectionStep back = apply(this, SectionStep{nullptr, from, delta, false});
    for (SectionRoot* member : building) {
        // Lines deleted one by one at a place give steps back that open up lines at the same place
        // again and again: two such steps, the second opening from within the lines the first opened,
        // are one step opening them all. Replaying the way back stays one shift per edit that way.
        SectionStep* next = member->m_steps.empty() ? nullptr : &member->m_steps.back();
        if (next != nullptr && next->node == nullptr && back.delta > 0 && next->delta > 0 && back.from <= next->from &&
            next->from <= back.from + back.delta) {
            next->from = back.from;
            next->delta += back.delta;
        } else {
            member->m_steps.push_back(back);
        }
    }
}

bool SectionRoot::fold(const std::vector<Section*>& sections, bool collapsed)
{
    bool changed = false;
    const std::vector<SectionRoot*> building = dependents();
    for (SectionRoot* member : building)
        member->m_steps.reserve(member->m_steps.size() + sections.size());
    for (Section* section : sections) {
        if (section->collapsed == collapsed)
            continue;
        const SectionStep back = apply(this, SectionStep{section, 0, 0, collapsed});
        for (SectionRoot* member : building)
            member->m_steps.push_back(back);
        changed = true;
    }
    return changed;
}

} // namespace kavro::document
