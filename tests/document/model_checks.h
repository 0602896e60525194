// Invariant checks and reference recomputations for the editor model, used after every step of the
// randomized tests.
#pragma once

#include <string>

namespace kavro::document {

class Document;

// Proper nesting, ordered siblings, levels equal to depth, no line the boundary of two sections,
// sections of at least two lines, the root spanning the document. Returns "" or what is wrong.
std::string checkSectionTree(const Document& host);

// Recomputes every line's section and row, the visible-row list and the level maxima with the plain
// line-by-line layout walk, and compares them with what the section manager answers.
std::string checkLayout(const Document& host);

// Tokenizes a copy of every line from the top and compares with the stored token lists.
std::string checkTokens(const Document& host);

// Every section tree root's reference count equals the number of its holders (manager and undo items).
std::string checkReferenceCounts(const Document& host);

// The tree's structure without fold states: first..last and level per node in pre-order.
std::string treeShape(const Document& host);

} // namespace kavro::document
