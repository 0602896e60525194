// The rows and labels of the debug window's undo page.
#include "tools/core/undo_report.h"

#include <cinttypes>
#include <cstdio>

namespace kavro::tools {

namespace {

// How much of a replaced text a row shows.
constexpr std::size_t kShownTextLength = 32;

// The text in double quotes; appended piece by piece, since "\"" + a temporary string makes GCC 12 warn
// of an overlap that cannot happen.
std::string quoted(const std::string& text)
{
    std::string result;
    result.reserve(text.size() + 2);
    result.append(1, '"').append(text).append(1, '"');
    return result;
}

std::string pointText(const document::TextPos& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

std::string snapshotIdentity(std::uintptr_t address)
{
    char text[32];
    std::snprintf(text, sizeof text, "%06" PRIXPTR, address);
    return text;
}

} // namespace

UndoReport makeUndoReport(const std::vector<UndoItemInfo>& items)
{
    UndoReport report;
    report.rows.reserve(items.size());
    for (std::size_t i = items.size(); i-- > 0;) {
        const UndoItemInfo& item = items[i];
        report.rows.push_back({std::to_string(i), pointText(item.pos), pointText(item.selStart), pointText(item.selEnd),
                               item.sealing ? "+" : "-", quoted(item.text.substr(0, kShownTextLength)),
                               snapshotIdentity(item.sections), std::to_string(item.secRefCount)});
        report.size += static_cast<int>(item.text.size()) + 4;
    }
    report.countText = "Stack depth = " + std::to_string(items.size());
    char size[48];
    std::snprintf(size, sizeof size, "Size = %.1fkB", report.size / 1024.0);
    report.sizeText = size;
    return report;
}

} // namespace kavro::tools
