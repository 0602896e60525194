// Invariant checks and reference recomputations for the editor model, used after every step of the
// randomized tests.
#pragma once

#include <string>

class TLXSynMemoModel;

// Proper nesting, ordered siblings, levels equal to depth, no line the boundary of two sections,
// sections of at least two lines, the root spanning the document. Returns "" or what is wrong.
std::string CheckSectionTree(const TLXSynMemoModel& host);

// Recomputes every line's section and row, the visible-row list and the level maxima with the plain
// line-by-line layout walk, and compares them with what the section manager answers.
std::string CheckLayout(const TLXSynMemoModel& host);

// Tokenizes a copy of every line from the top and compares with the stored token lists.
std::string CheckTokens(const TLXSynMemoModel& host);

// Every section tree root's reference count equals the number of its holders (manager and undo items).
std::string CheckReferenceCounts(const TLXSynMemoModel& host);

// The tree's structure without fold states: first..last and level per node in pre-order.
std::string TreeShape(const TLXSynMemoModel& host);
