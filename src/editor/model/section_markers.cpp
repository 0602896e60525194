// Section markers: recognising them and writing a section tree into lines of text.
#include "editor/model/section_markers.h"

#include "editor/model/sections.h"

TLXMarker MarkerKind(std::string_view text)
{
    if (text.size() < kMarkerLength)
        return TLXMarker::None;
    const std::string_view head = text.substr(0, kMarkerLength);
    if (head == kMarkerExpanded)
        return TLXMarker::Expanded;
    if (head == kMarkerCollapsed)
        return TLXMarker::Collapsed;
    if (head == kMarkerEnd)
        return TLXMarker::End;
    return TLXMarker::None;
}

void WriteMarkers(const TLXSynMemoSection& root, std::vector<std::string>& lines)
{
    // Without recursion: a file of nothing but opening markers nests its sections as deep as it is long.
    const auto count = static_cast<int>(lines.size());
    std::vector<const TLXSynMemoSection*> pending(root.Children.rbegin(), root.Children.rend());
    while (!pending.empty()) {
        const TLXSynMemoSection* section = pending.back();
        pending.pop_back();
        if (section->FirstLine >= 0 && section->FirstLine < count)
            lines[static_cast<std::size_t>(section->FirstLine)].insert(
                0, section->Collapsed ? kMarkerCollapsed : kMarkerExpanded);
        if (section->LastLine >= 0 && section->LastLine < count)
            lines[static_cast<std::size_t>(section->LastLine)].insert(0, kMarkerEnd);
        pending.insert(pending.end(), section->Children.rbegin(), section->Children.rend());
    }
}
