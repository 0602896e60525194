// The rows and labels of the debug window's undo page.
#include "tools/undo_report.h"

#include <cinttypes>
#include <cstdio>

namespace {

// How much of a replaced text a row shows.
constexpr std::size_t ShownTextLength = 32;

std::string PointText(const TPoint& p) { return std::to_string(p.X) + "," + std::to_string(p.Y); }

std::string SnapshotIdentity(std::uintptr_t address)
{
    char text[32];
    // Uppercase hex, zero-padded to at least six digits; 32 bytes hold any pointer-sized value.
    std::snprintf(text, sizeof text, "%06" PRIXPTR, address);
    return text;
}

} // namespace

TUndoReport MakeUndoReport(const std::vector<TUndoItemInfo>& items)
{
    TUndoReport report;
    report.Rows.reserve(items.size());
    // Walks the stack from the last index down to 0, so the newest item comes first; `i-- > 0`
    // also handles an empty stack without wrapping.
    for (std::size_t i = items.size(); i-- > 0;) {
        const TUndoItemInfo& item = items[i];
        report.Rows.push_back({std::to_string(i), PointText(item.Pos), PointText(item.SelStart), PointText(item.SelEnd),
                               item.Sealing ? "+" : "-", "\"" + item.Text.substr(0, ShownTextLength) + "\"",
                               SnapshotIdentity(item.Sections), std::to_string(item.SecRefCount)});
        // Counts the full text length, not just the 32 characters a row shows.
        report.Size += static_cast<int>(item.Text.size()) + 4;
    }
    report.CountText = "Stack depth = " + std::to_string(items.size());
    char size[48];
    // For example, a Size of 1536 gives "Size = 1.5kB".
    std::snprintf(size, sizeof size, "Size = %.1fkB", report.Size / 1024.0);
    report.SizeText = size;
    return report;
}
