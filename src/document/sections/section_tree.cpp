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

// The walks over whole subtrees keep their own list of sections still to visit rather than recursing:
// a file of nothing but opening markers nests its sections as deep as it is long.

namespace {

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
        out +=
            std::to_string(SectionBounds::first(*section)) + ".." + std::to_string(SectionBounds::last(*section)) + " ";
        if (section->collapsed)
            out += "Collapsed";
        out += "\r\n";
        SectionWalk::passDown(section);
        // The first child on top, to come next.
        pending.insert(pending.end(), section->children.rbegin(), section->children.rend());
    }
}

} // namespace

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
        m_root->goAlone(false);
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
    m_root->shift(index + 1, -1);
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
    m_root->shift(index, count);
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

int SectionTree::firstLineOf(const Section* section) { return SectionBounds::first(*section) + movesDue(section); }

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
    if (m_root->fold(folds, true))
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
    if (m_root->fold(folds, false))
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
    } else if (m_root->sharesSections()) {
        m_root->goAlone(true);
    }
}

void SectionTree::newVersion()
{
    if (m_session.replaying() || m_root->refCount < 2)
        return;
    // The new root takes the sections over; the one the undo items hold keeps the way back to them.
    SectionRoot* root = m_root->branch();
    SectionRoot::release(m_root);
    m_root = root;
    m_root->addRef();
    report(Change::Sections);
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
