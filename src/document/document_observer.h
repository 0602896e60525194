// What a document needs of the screen that shows it, and the record of one finished update.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "document/text_types.h"

namespace kavro::document {

// What changed on screen during one update of a document, handed to the screen when the outermost update
// has settled. Lines are document line indexes as they stand at the end of the update.
class ChangeRecord {
public:
    struct LineSpan {
        int first;
        int last;
    };

    // Rows showing these lines are painted again.
    void addLine(int line) { addLines(line, line); }
    void addLines(int first, int last);
    // Lines were inserted or removed here: every row from this line's row down shows other lines now.
    void addShift(int line) { shiftFrom = shiftFrom < 0 ? line : std::min(shiftFrom, line); }
    // Every row is painted again.
    void addAll() { all = true; }
    bool empty() const { return !all && shiftFrom < 0 && lines.empty(); }
    bool contains(int line) const;

    // Ascending, disjoint and not adjacent while lines arrive in order; a long list is folded into one
    // range, which paints a few rows more but keeps the record small.
    std::vector<LineSpan> lines;
    int shiftFrom = -1;
    bool all = false;

private:
    static constexpr std::size_t kMaxRanges = 64;
};

// Where a file name is shown while the matching option is set.
enum class CaptionPlace {
    TabSheet,
    FormCaption
};

// The screen side of a document: the editor control implements it; a document without a screen works
// all the same (tests, dumps, tools that read the text).
class DocumentObserver {
public:
    virtual ~DocumentObserver() = default;
    // An outermost update begins: the caret is hidden until it ends.
    virtual void hideTextCaret() = 0;
    // The outermost update has settled (layout and tokens current): paint what the record names, update
    // the scroll bars and show the caret.
    virtual void updateFinished(const ChangeRecord& record) = 0;
    // Scrolls as little as needed to show the column of the line with marginChars x 10 pixels to spare.
    virtual void scrollIntoView(int col, int line, int marginChars) = 0;
    // The document was reset to its start: the scroll position, drag states and bookmarks go too.
    virtual void resetView() = 0;
    virtual void showFileName(CaptionPlace where, const std::string& fileName) = 0;
};

} // namespace kavro::document
