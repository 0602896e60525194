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

std::map<int, std::string> markerPrefixes(const Section& root, int lineCount)
{
    // Without recursion: a file of nothing but opening markers nests its sections as deep as it is long.
    // Each marker goes in front of those its line has already, so the outermost section's comes last.
    std::map<int, std::string> prefixes;
    const auto put = [&prefixes, lineCount](int line, std::string_view marker) {
        if (line >= 0 && line < lineCount)
            prefixes[line].insert(0, marker);
    };
    std::vector<const Section*> pending(root.children.rbegin(), root.children.rend());
    while (!pending.empty()) {
        const Section* section = pending.back();
        pending.pop_back();
        put(SectionBounds::first(*section), section->collapsed ? kMarkerCollapsed : kMarkerExpanded);
        put(SectionBounds::last(*section), kMarkerEnd);
        pending.insert(pending.end(), section->children.rbegin(), section->children.rend());
    }
    return prefixes;
}

void writeMarkers(const Section& root, std::vector<std::string>& lines)
{
    for (const auto& [line, prefix] : markerPrefixes(root, static_cast<int>(lines.size())))
        lines[static_cast<std::size_t>(line)].insert(0, prefix);
}

} // namespace kavro::document
