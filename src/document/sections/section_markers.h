// Section markers: the line prefixes that store the section tree in a document's text.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kavro::document {

class Section;

inline constexpr std::string_view kMarkerExpanded = "{<+}";
inline constexpr std::string_view kMarkerCollapsed = "{<-}";
inline constexpr std::string_view kMarkerEnd = "{>>}";
inline constexpr std::size_t kMarkerLength = 4;

// What a line's first four characters say about sections.
enum class SectionMarker {
    None,
    Expanded,
    Collapsed,
    End
};

SectionMarker markerKind(std::string_view text);

// One section as the markers describe it: its first and last line and whether it is folded.
struct SectionSpan {
    int firstLine = 0;
    int lastLine = 0;
    bool collapsed = false;
    friend bool operator==(const SectionSpan&, const SectionSpan&) = default;
};

// Puts the markers of every section below root in front of the lines they belong to.
void writeMarkers(const Section& root, std::vector<std::string>& lines);
// The same markers as what goes in front of each line that has any, for lines 0..lineCount-1: a
// document's text with markers is made from it without copying every line first.
std::map<int, std::string> markerPrefixes(const Section& root, int lineCount);

} // namespace kavro::document
