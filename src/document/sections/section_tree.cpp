// Foldable sections: the tree, its markers, its upkeep as lines come and go, folding and visible rows.
#include "document/sections/section_tree.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "document/document.h"
#include "document/line_store.h"
#include "document/sections/section_arena.h"
#include "platform/errors.h"

namespace kavro::document {

// The walks down the tree, which pass on the moves of whole subtrees that are still due below a section.
struct SectionWalk {
    // Makes the lines of the section's children current.
    static void passDown(Section* section)
    {
        const int below = section->m_below;
        if (below == 0)
            return;
        for (Section* child : section->children) {
            SectionBounds::first(*child) += below;
            SectionBounds::last(*child) += below;
            child->m_below += below;
        }
        section->m_below = 0;
    }

    static void noteMovesDue(SectionRoot* root) { root->m_family->movesDue = true; }

    static int below(const Section* section) { return section->m_below; }

    // Makes the lines of every section of the tree current.
    static void passDownAll(SectionRoot* root)
    {
        if (!root->m_family->movesDue)
            return;
        std::vector<Section*> pending{root};
        while (!pending.empty()) {
            Section* s = pending.back();
            pending.pop_back();
            passDown(s);
            pending.insert(pending.end(), s->children.begin(), s->children.end());
        }
        root->m_family->movesDue = false;
    }

    // Moves a whole subtree by delta lines: the section itself now, the sections below it when a walk
    // reaches them.
    static void moveWhole(Section* section, int delta)
    {
        SectionBounds::first(*section) += delta;
        SectionBounds::last(*section) += delta;
        section->m_below += delta;
    }

    static void SetUp(Section* section, Section* parent)
    {
        // Only roots have level 0.
        if (parent != nullptr && parent->level == 0)
            section->m_up = reinterpret_cast<std::uintptr_t>(static_cast<SectionRoot*>(parent)->m_family) | 1;
        else
            section->m_up = reinterpret_cast<std::uintptr_t>(parent);
    }
};

// The walks over whole subtrees keep their own list of sections still to visit rather than recursing:
// a file of nothing but opening markers nests its sections as deep as it is long.

namespace {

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

// A root's family goes, and with its arena every section and list of the tree at once.
void dropFamily(SectionVersions* family, SectionList& rootChildren)
{
    // The root's own list gives its room back before the arena goes.
    SectionList().swap(rootChildren);
    delete family->arena;
    delete family;
}

void shiftLevels(Section* section, int delta)
{
    std::vector<Section*> pending{section};
    while (!pending.empty()) {
        Section* s = pending.back();
        pending.pop_back();
        s->level += delta;
        pending.insert(pending.end(), s->children.begin(), s->children.end());
    }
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

void collectBelow(Section* section, std::vector<Section*>& out)
{
    std::vector<Section*> pending(section->children.begin(), section->children.end());
    while (!pending.empty()) {
        Section* s = pending.back();
        pending.pop_back();
        out.push_back(s);
        pending.insert(pending.end(), s->children.begin(), s->children.end());
    }
}

void dumpSection(Section& root, std::string& out)
{
    std::vector<Section*> pending{&root};
    while (!pending.empty()) {
        Section* section = pending.back();
        pending.pop_back();
        out.append(static_cast<std::size_t>(section->level) * 4, ' ');
        out += std::to_string(SectionBounds::first(*section)) + ".." + std::to_string(SectionBounds::last(*section)) + " ";
        if (section->collapsed)
            out += "Collapsed";
        out += "\r\n";
        SectionWalk::passDown(section);
        // The first child on top, to come next.
        pending.insert(pending.end(), section->children.rbegin(), section->children.rend());
    }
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

// ---- Manager ------------------------------------------------------------------------------------

SectionTree::SectionTree(const LineStore& lines, EditSession& session) : m_lines(lines), m_session(session)
{
    m_root = new SectionRoot;
    m_root->addRef();
    rebuild();
}

SectionTree::~SectionTree() { SectionRoot::release(m_root); }

void SectionTree::rebuild(const std::vector<SectionSpan>& spans)
{
    if (m_root->refCount > 1) {
        // Undo items still hold this tree; they keep it and the live tree starts afresh.
        SectionRoot::release(m_root);
        m_root = new SectionRoot;
        m_root->addRef();
    } else {
        leaveFamily(false);
    }
    m_layoutCurrent = false;
    SectionBounds::first(*m_root) = -1;
    SectionBounds::last(*m_root) = m_lines.lineCount();
    m_root->level = 0;
    m_root->collapsed = false;

    // Each span goes into the innermost section so far that still contains its first line.
    Section* cur = m_root;
    for (const SectionSpan& span : spans) {
        while (cur != m_root && SectionBounds::last(*cur) < span.firstLine)
            cur = cur->parent();
        Section* section = newSection(m_root->children);
        SectionBounds::first(*section) = span.firstLine;
        SectionBounds::last(*section) = span.lastLine;
        section->level = cur->level + 1;
        section->setParent(cur);
        section->collapsed = span.collapsed;
        cur->children.push_back(section);
        cur = section;
    }
}

SectionRoot* SectionTree::root() const
{
    SectionRoot* root = tree();
    SectionWalk::passDownAll(root);
    return root;
}

Section* SectionTree::sectionOfLine(int line) const
{
    Section* section = tree();
    for (;;) {
        SectionWalk::passDown(section);
        const int index = section->childContaining(line);
        if (index < 0)
            return section;
        section = section->children[static_cast<std::size_t>(index)];
    }
}

LineRole SectionTree::lineRole(int line) const
{
    if (!m_lines.hasLine(line))
        return LineRole::Inner;
    const Section* section = sectionOfLine(line);
    if (section->level == 0)
        return LineRole::Inner;
    if (line == SectionBounds::first(*section))
        return section->collapsed ? LineRole::CollapsedOpener : LineRole::Opener;
    if (line == SectionBounds::last(*section))
        return LineRole::Closer;
    return LineRole::Inner;
}

bool SectionTree::isSectionVisible(Section* section)
{
    ensureLayout();
    return lineRow(SectionBounds::first(*section)) >= 0;
}

void SectionTree::ensureLayout()
{
    if (m_session.pending().testFlag(Pending::LayoutDirty))
        updateLayout();
}

// ---- Line upkeep --------------------------------------------------------------------------------

void SectionTree::lineDeleted(int index)
{
    bool layoutFollows = true;
    if (lineRole(index) != LineRole::Inner) {
        detach();
        removeSection(index, false);
        layoutFollows = false;
    } else {
        newVersion();
    }
    layoutFollows = layoutFollows && layoutFollowsShift(index) && index < m_lineCount;
    shift(index + 1, -1);
    if (layoutFollows && shiftHidden(index, -1))
        --m_lineCount;
    else
        m_layoutCurrent = false;
    m_session.addPending(Pending::SectionsChanged | Pending::LayoutDirty);
}

void SectionTree::linesRemoved(int index, int count)
{
    if (m_session.replaying())
        return;
    for (int k = 0; k < count; ++k)
        lineDeleted(index);
}

void SectionTree::linesInserted(int index, int count)
{
    if (m_session.replaying())
        return;
    tree();
    newVersion();
    // Called after the lines are in: the layout was for the count before them.
    const bool layoutFollows =
        count > 0 && layoutFollowsShift(index) && index <= m_lineCount && m_lineCount + count == m_lines.lineCount();
    shift(index, count);
    if (layoutFollows && shiftHidden(index, count))
        m_lineCount += count;
    else
        m_layoutCurrent = false;
    m_session.addPending(Pending::SectionsChanged | Pending::LayoutDirty);
}

namespace {

// The moves due to a section from the sections above it, which walks down the tree have not yet passed on.
int movesDue(const Section* section)
{
    int due = 0;
    for (const Section* p = section->parent(); p != nullptr; p = p->parent())
        due += SectionWalk::below(p);
    return due;
}

} // namespace

int SectionTree::firstLineOf(const Section* section)
{
    return SectionBounds::first(*section) + movesDue(section);
}

int SectionTree::lastLineOf(const Section* section) { return SectionBounds::last(*section) + movesDue(section); }

void SectionTree::report(Changes changes)
{
    Transaction bracket(m_session.inTransaction() ? nullptr : &m_session);
    m_session.record().changes |= changes;
    bracket.close();
}

// ---- Creating and removing ----------------------------------------------------------------------

void SectionTree::dissolve(Section* section, bool nested)
{
    Section* parent = section->parent();
    const auto at = static_cast<std::ptrdiff_t>(parent->indexOf(section));
    SectionList children(section->children.get_allocator());
    children.swap(section->children);
    if (nested) {
        // Every section inside goes too.
        parent->children.erase(parent->children.begin() + at);
        std::vector<Section*> below(children.begin(), children.end());
        while (!below.empty()) {
            Section* s = below.back();
            below.pop_back();
            below.insert(below.end(), s->children.begin(), s->children.end());
            freeSection(s);
        }
    } else {
        // The children take the section's place, a level up and in their order. The section was handed
        // out, so their lines are current.
        parent->children.reserve(parent->children.size() + children.size());
        for (Section* child : children) {
            shiftLevels(child, -1);
            child->setParent(parent);
        }
        parent->children.erase(parent->children.begin() + at);
        parent->children.insert(parent->children.begin() + at, children.begin(), children.end());
    }
    freeSection(section);
}

void SectionTree::removeSection(int line, bool nested)
{
    ensureLayout();
    Transaction bracket(m_session);
    detach();
    Section* section = sectionOfLine(line);
    if (section->level == 0 || !m_lines.hasLine(line)) {
        return;
    }
    dissolve(section, nested);
    m_layoutCurrent = false;
    m_session.addPending(Pending::SectionsChanged | Pending::LayoutDirty);
    m_session.record().addAll();
    report(Change::Selection | Change::Sections);
    bracket.close();
}

Section* SectionTree::addSection(int first, int last, bool collapsed)
{
    ensureLayout();
    Transaction bracket(m_session);
    detach();
    // A section spans at least two existing lines.
    if (!m_lines.hasLine(first) || !m_lines.hasLine(last) || first >= last) {
        return nullptr;
    }
    {
        Section* firstSection = sectionOfLine(first);
        if (firstSection->parent() != nullptr && sectionOfLine(last) == firstSection->parent() &&
            lineRole(last) == LineRole::Inner)
            removeSection(first, false);
    }
    Section* parent = sectionOfLine(first);
    if (sectionOfLine(last) != parent || lineRole(first) != LineRole::Inner || lineRole(last) != LineRole::Inner) {
        return nullptr;
    }
    Section* section = newSection(parent->children);
    section->setParent(parent);
    SectionBounds::first(*section) = first;
    SectionBounds::last(*section) = last;
    section->level = parent->level + 1;
    section->collapsed = collapsed;
    // Children of the parent that start inside the new range move into it, keeping their order.
    auto& siblings = parent->children;
    auto begin = std::lower_bound(siblings.begin(), siblings.end(), first,
                                  [](const Section* c, int l) { return SectionBounds::first(*c) < l; });
    auto end = begin;
    while (end != siblings.end() && SectionBounds::first(*(*end)) <= last) {
        Section* child = *end;
        child->setParent(section);
        shiftLevels(child, 1);
        section->children.push_back(child);
        ++end;
    }
    const auto position = siblings.erase(begin, end);
    siblings.insert(position, section);
    m_layoutCurrent = false;

    m_session.addPending(Pending::SectionsChanged | Pending::LayoutDirty);
    m_session.record().addAll();
    report(Change::Selection | Change::Sections);
    bracket.close();
    return section;
}

// ---- Folding ------------------------------------------------------------------------------------

void SectionTree::collapse(int line, bool nested, bool keepOuter)
{
    ensureLayout();
    Transaction bracket(m_session);
    Section* section = sectionOfLine(line);
    std::vector<Section*> folds;
    if (nested)
        collectBelow(section, folds);
    if (section->level != 0 && !keepOuter)
        folds.push_back(section);
    // Rows follow from the fold states alone: when none changed, the layout stays as it is.
    if (fold(folds, true))
        m_layoutCurrent = false;
    m_session.addPending(Pending::LayoutDirty);
    m_session.record().addAll();
    report(Change::Sections);
    bracket.close();
}

void SectionTree::expand(int line, bool nested, bool revealParents)
{
    ensureLayout();
    Transaction bracket(m_session);
    Section* section = sectionOfLine(line);
    std::vector<Section*> folds{section};
    if (nested)
        collectBelow(section, folds);
    if (revealParents)
        for (Section* p = section->parent(); p != nullptr && p->level >= 1; p = p->parent())
            folds.push_back(p);
    if (fold(folds, false))
        m_layoutCurrent = false;
    m_session.addPending(Pending::LayoutDirty);
    m_session.record().addAll();
    report(Change::Sections);
    bracket.close();
}

// ---- Layout -------------------------------------------------------------------------------------

void SectionTree::layoutWalk(Section* root)
{
    // Depth first and in the order of the lines, so that the hidden ranges come in that order.
    struct Frame {
        Section* section;
        bool childVisible;
        std::size_t next;
        std::size_t end;
    };
    std::vector<Frame> frames;
    const auto visit = [&](Section* section, bool visible) {
        m_maxLevel = std::max(m_maxLevel, section->level);
        if (visible)
            m_maxVisibleLevel = std::max(m_maxVisibleLevel, section->level);
        if (visible && section->collapsed && section->level > 0) {
            const int first = SectionBounds::first(*section) + 1;
            const int last = std::min(SectionBounds::last(*section), m_lineCount - 1);
            if (first <= last) {
                const int before = m_hidden.empty()
                    ? 0
                    : m_hidden.back().hiddenBefore + m_hidden.back().last - m_hidden.back().first + 1;
                m_hidden.push_back(HiddenRange{first, last, before});
            }
        }
        if (section->children.empty())
            return;
        SectionWalk::passDown(section);
        // Sections past the end of the document (possible only mid-undo) take no part in the layout; the
        // children are in the order of their lines, so those before the first such one do.
        const SectionList& children = section->children;
        std::size_t end = 0;
        while (end < children.size() && SectionBounds::first(*children[end]) <= m_lineCount - 1)
            ++end;
        frames.push_back(Frame{section, visible && !section->collapsed, 0, end});
    };
    visit(root, true);
    while (!frames.empty()) {
        Frame& frame = frames.back();
        if (frame.next == frame.end) {
            frames.pop_back();
            continue;
        }
        Section* child = frame.section->children[frame.next++];
        visit(child, frame.childVisible);
    }
}

bool SectionTree::layoutFollowsShift(int index) const
{
    tree();
    // A walk clamps ranges at the document's end and leaves out sections past it; a shift can follow
    // neither, so the ranges are moved only when every section lies inside the lines the layout was for.
    // The last top-level section ends last of all.
    return m_layoutCurrent && index >= 0 &&
        (m_root->children.empty() || SectionBounds::last(*m_root->children.back()) < m_lineCount);
}

bool SectionTree::shiftHidden(int index, int count)
{
    // A range is the inner lines of one collapsed section: First is its first line + 1, Last its last
    // line. Both follow the section's lines as the tree shift moves them. Ranges ending before index
    // stay as they are.
    auto it = std::lower_bound(m_hidden.begin(), m_hidden.end(), index,
                               [](const HiddenRange& h, int l) { return h.last < l; });
    int before = 0;
    if (it != m_hidden.begin()) {
        const HiddenRange& prev = *(it - 1);
        before = prev.hiddenBefore + prev.last - prev.first + 1;
    }
    for (; it != m_hidden.end(); ++it) {
        if (count > 0) {
            if (it->first - 1 >= index)
                it->first += count;
            it->last += count;
        } else {
            if (it->first - 1 > index)
                --it->first;
            if (it->last > index)
                --it->last;
        }
        if (it->first > it->last)
            return false;
        it->hiddenBefore = before;
        before += it->last - it->first + 1;
    }
    return true;
}

void SectionTree::updateLayout()
{
    // The layout follows from the tree and the line count alone: when it is current for both (nothing
    // changed since the last walk, as after an undo of a typed character, or only lines moved and the
    // ranges followed them), a walk over every section would give the same rows again.
    const int lineCount = m_lines.lineCount();
    tree();
    if (!m_layoutCurrent || lineCount != m_lineCount) {
        m_lineCount = lineCount;
        m_hidden.clear();
        m_maxLevel = 0;
        m_maxVisibleLevel = 0;
        layoutWalk(m_root);
        m_layoutCurrent = true;
    }
    m_session.clearPending(Pending::LayoutDirty);
    report(Change::Sections);
}

int SectionTree::rowCount() const
{
    int hidden = 0;
    if (!m_hidden.empty())
        hidden = m_hidden.back().hiddenBefore + m_hidden.back().last - m_hidden.back().first + 1;
    return std::max(m_lines.lineCount() - hidden, 0);
}

int SectionTree::rowLine(int row) const
{
    if (row < 0 || row >= rowCount())
        return -1;
    // The last hidden range that starts at or before the row's line.
    auto it = std::upper_bound(m_hidden.begin(), m_hidden.end(), row,
                               [](int r, const HiddenRange& h) { return r < h.first - h.hiddenBefore; });
    if (it == m_hidden.begin())
        return row;
    --it;
    const int line = row + it->hiddenBefore + (it->last - it->first + 1);
    return line < m_lines.lineCount() ? line : -1;
}

int SectionTree::lineRow(int line) const
{
    if (!m_lines.hasLine(line))
        return -1;
    auto it = std::upper_bound(m_hidden.begin(), m_hidden.end(), line,
                               [](int l, const HiddenRange& h) { return l < h.first; });
    if (it == m_hidden.begin())
        return line;
    --it;
    if (line <= it->last)
        return -1;
    return line - it->hiddenBefore - (it->last - it->first + 1);
}

// ---- Sharing ------------------------------------------------------------------------------------

void SectionTree::detach()
{
    tree();
    if (!m_session.replaying() && m_root->refCount >= 2) {
        // The copy has the rows of the tree it copies: whatever layout is current stays current, and one
        // that is pending stays pending, so no walk is needed here.
        SectionRoot* copy = m_root->clone();
        SectionRoot::release(m_root);
        m_root = copy;
        m_root->addRef();
        report(Change::Sections);
    } else if (m_root->m_family->members.size() > 1) {
        leaveFamily(true);
    }
}

void SectionTree::leaveFamily(bool keepSections)
{
    std::unique_ptr<SectionRoot> own(keepSections ? m_root->clone() : new SectionRoot);
    SectionVersions* family = m_root->m_family;
    if (family->members.size() > 1) {
        // The family keeps the sections themselves, which its steps name, under a root that no one
        // holds: it stays for them until another member becomes current or the others go.
        std::unique_ptr<SectionRoot> keeper(new SectionRoot(family));
        SectionBounds::first(*keeper) = SectionBounds::first(*m_root);
        SectionBounds::last(*keeper) = SectionBounds::last(*m_root);
        keeper->takeSections(m_root);
        for (SectionRoot* member : family->members)
            if (member->m_base == m_root)
                member->m_base = keeper.get();
        family->members.erase(std::find(family->members.begin(), family->members.end(), m_root));
        family->current = keeper.release();
    } else {
        dropFamily(family, m_root->children);
    }
    // This root takes the place of the copy in the copy's family, with its sections.
    SectionVersions* mine = own->m_family;
    own->m_family = nullptr;
    mine->members.front() = m_root;
    mine->current = m_root;
    m_root->m_family = mine;
    m_root->takeSections(own.get());
}

void SectionTree::newVersion()
{
    if (m_session.replaying() || m_root->refCount < 2)
        return;
    // The new root takes the sections over; the one the undo items hold keeps the way back to them.
    SectionVersions* family = m_root->m_family;
    std::unique_ptr<SectionRoot> root(new SectionRoot(family));
    SectionBounds::first(*root) = SectionBounds::first(*m_root);
    SectionBounds::last(*root) = SectionBounds::last(*m_root);
    root->takeSections(m_root);
    m_root->m_base = root.get();
    family->current = root.get();
    SectionRoot::release(m_root);
    m_root = root.release();
    m_root->addRef();
    report(Change::Sections);
}

void SectionTree::shift(int from, int delta)
{
    // Versions built on this tree get the step back, so that theirs stays as it was.
    const std::vector<SectionRoot*> dependents = m_root->dependents();
    for (SectionRoot* member : dependents)
        member->m_steps.reserve(member->m_steps.size() + 1);
    const SectionStep back = apply(m_root, SectionStep{nullptr, from, delta, false});
    for (SectionRoot* member : dependents) {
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

bool SectionTree::fold(const std::vector<Section*>& sections, bool collapsed)
{
    bool changed = false;
    const std::vector<SectionRoot*> dependents = m_root->dependents();
    for (SectionRoot* member : dependents)
        member->m_steps.reserve(member->m_steps.size() + sections.size());
    for (Section* section : sections) {
        if (section->collapsed == collapsed)
            continue;
        const SectionStep back = apply(m_root, SectionStep{section, 0, 0, collapsed});
        for (SectionRoot* member : dependents)
            member->m_steps.push_back(back);
        changed = true;
    }
    return changed;
}

void SectionTree::setRoot(SectionRoot* root)
{
    if (root != m_root) {
        SectionRoot::release(m_root);
        m_root = root;
        m_root->addRef();
        m_layoutCurrent = false;
    }
    updateLayout();
}

// ---- Walking and dumping ------------------------------------------------------------------------

Section* SectionTree::nextSection(Section* section) const
{
    tree();
    if (section == nullptr)
        return nullptr;
    SectionWalk::passDown(section);
    if (!section->children.empty())
        return section->children.front();
    for (Section* s = section; s->parent() != nullptr; s = s->parent()) {
        Section* parent = s->parent();
        const int index = parent->indexOf(s);
        if (index + 1 < parent->count())
            return parent->children[static_cast<std::size_t>(index + 1)];
    }
    return nullptr;
}

Section* SectionTree::prevSection(Section* section) const
{
    tree();
    if (section == nullptr || section->parent() == nullptr)
        return nullptr;
    Section* parent = section->parent();
    const int index = parent->indexOf(section);
    if (index > 0) {
        Section* s = parent->children[static_cast<std::size_t>(index - 1)];
        for (SectionWalk::passDown(s); !s->children.empty(); SectionWalk::passDown(s))
            s = s->children.back();
        return s;
    }
    return parent->parent() == nullptr ? nullptr : parent;
}

std::string SectionTree::dump() const
{
    std::string out = "Sections\r\n";
    dumpSection(*tree(), out);
    out += "End of sections\r\n";
    return out;
}

} // namespace kavro::document
