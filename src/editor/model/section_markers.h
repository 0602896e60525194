// Section markers: the line prefixes that store the section tree in a document's text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class TLXSynMemoSection;

inline constexpr std::string_view kMarkerExpanded = "{<+}";
inline constexpr std::string_view kMarkerCollapsed = "{<-}";
inline constexpr std::string_view kMarkerEnd = "{>>}";
inline constexpr std::size_t kMarkerLength = 4;

// What a line's first four characters say about sections.
enum class TLXMarker {
    None,
    Expanded,
    Collapsed,
    End
};

TLXMarker MarkerKind(std::string_view text);

// One section as the markers describe it: its first and last line and whether it is folded.
struct TLXSectionSpan {
    int FirstLine = 0;
    int LastLine = 0;
    bool Collapsed = false;
    friend bool operator==(const TLXSectionSpan&, const TLXSectionSpan&) = default;
};

// Puts the markers of every section below root in front of the lines they belong to.
void WriteMarkers(const TLXSynMemoSection& root, std::vector<std::string>& lines);
