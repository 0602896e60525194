// The sections of a tree and the versions of a tree that share them: a section's nodes come from the
// arena of its tree, and roots whose trees differ only by lines moving and sections folding share one
// set of sections, each keeping the steps from a neighbour's tree to its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace kavro::document {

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
    // Makes this root the current member of its family; lines below the sections may still owe moves.
    void reroot();

    // What the live tree does with its versions.
    //
    // A new member that takes this root's sections over and becomes current, with a reference count of
    // 0; this root keeps the steps back to them.
    SectionRoot* branch();
    // This root goes on in a family of its own with sections of its own (copies, or none); the family
    // it leaves keeps the sections its steps name, or goes with them when this root was alone in it.
    void goAlone(bool keepSections);
    // Whether other members of the family share this root's sections.
    bool sharesSections() const { return m_family->members.size() > 1; }
    // Moves the boundaries from line from by delta, on this root, which is current; the versions built
    // on it get the step back, so that theirs stay as they were.
    void shift(int from, int delta);
    // Sets fold states the same way; whether any changed.
    bool fold(const std::vector<Section*>& sections, bool collapsed);

private:
private:
    friend struct SectionWalk;
    // A root joining family, not current in it.
    explicit SectionRoot(SectionVersions* family);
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

// A section from the arena that the list it goes into draws on.
Section* newSection(const SectionList& into);
// Frees one section, whose children have gone elsewhere.
void freeSection(Section* section);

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

} // namespace kavro::document
