// Section markers: recognising them and writing a section tree into lines of text.
#include "document/sections/section_markers.h"

#include "document/sections/section_tree.h"

namespace kavro::document {

SectionMarker markerKind(std::string_view text)
{
    if (text.size() < kMarkerLength)
        return SectionMarker::None;
    const std::string_view head = text.substr(0, kMarkerLength);
    if (head == kMarkerExpanded)
        return SectionMarker::Expanded;
    if (head == kMarkerCollapsed)
        return SectionMarker::Collapsed;
    if (head == kMarkerEnd)
        return SectionMarker::End;
    return SectionMarker::None;
}

void writeMarkers(const Section& root, std::vector<std::string>& lines)
{
    // Without recursion: a file of nothing but opening markers nests its sections as deep as it is long.
    const auto count = static_cast<int>(lines.size());
    std::vector<const Section*> pending(root.children.rbegin(), root.children.rend());
    while (!pending.empty()) {
        const Section* section = pending.back();
        pending.pop_back();
        if (SectionBounds::first(*section) >= 0 && SectionBounds::first(*section) < count)
            lines[static_cast<std::size_t>(SectionBounds::first(*section))].insert(
                0, section->collapsed ? kMarkerCollapsed : kMarkerExpanded);
        if (SectionBounds::last(*section) >= 0 && SectionBounds::last(*section) < count)
            lines[static_cast<std::size_t>(SectionBounds::last(*section))].insert(0, kMarkerEnd);
        pending.insert(pending.end(), section->children.rbegin(), section->children.rend());
    }
}

} // namespace kavro::document
