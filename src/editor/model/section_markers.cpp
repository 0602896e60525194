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

namespace {

void MarkSection(const TLXSynMemoSection& section, std::vector<std::string>& lines)
{
    const auto count = static_cast<int>(lines.size());
    if (section.FirstLine >= 0 && section.FirstLine < count)
        lines[static_cast<std::size_t>(section.FirstLine)].insert(
            0, section.Collapsed ? kMarkerCollapsed : kMarkerExpanded);
    if (section.LastLine >= 0 && section.LastLine < count)
        lines[static_cast<std::size_t>(section.LastLine)].insert(0, kMarkerEnd);
    for (const TLXSynMemoSection* child : section.Children)
        MarkSection(*child, lines);
}

} // namespace

void WriteMarkers(const TLXSynMemoSection& root, std::vector<std::string>& lines)
{
    for (const TLXSynMemoSection* child : root.Children)
        MarkSection(*child, lines);
}
