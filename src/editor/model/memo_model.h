// The document of one editor control: lines, caret and undo, sections and syntax, with no screen needed.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "editor/model/screen.h"
#include "editor/model/types.h"

class TLXSynMemoStrings;
class TLXSynMemoRange;
class TLXSynMemoSections;
class TLXSyntaxAttributes;
class TLXClipboard;

// Which way MapLine maps: a document line to its visible index, or a visible index to its line.
enum class TLXMap {
    LineToRow,
    RowToLine
};

// Owns the line store, the range (caret, selection, undo), the section manager and the syntax
// attributes, reports changes in batches, and maps document lines to visible rows. A screen, when one
// is attached, is told what to repaint at the end of every update; the document never paints.
class TLXSynMemoModel {
public:
    using TLXChangeEvent = std::function<void(TLXSynMemoModel* sender, TChangedItems items)>;

    TLXSynMemoModel();
    ~TLXSynMemoModel();
    TLXSynMemoModel(const TLXSynMemoModel&) = delete;
    TLXSynMemoModel& operator=(const TLXSynMemoModel&) = delete;

    TLXSynMemoStrings* Lines() const { return FLines.get(); }
    TLXSynMemoRange* Range() const { return FRange.get(); }
    TLXSynMemoSections* Sections() const { return FSections.get(); }
    TLXSyntaxAttributes* SyntaxAttributes() const { return FSyntaxAttributes.get(); }

    // The screen that shows the document, or none.
    void SetScreen(TLXSynMemoScreen* screen) { FScreen = screen; }
    TLXSynMemoScreen* Screen() const { return FScreen; }
    // The clipboard the copy and paste commands use; none means they do nothing.
    void SetClipboard(TLXClipboard* clipboard) { FClipboard = clipboard; }
    TLXClipboard* Clipboard() const { return FClipboard; }

    TLXSynMemoOptions Options() const { return FOptions; }
    // Stores the options; file-name captions are applied when their switch turns on, the gutter
    // repainted when its style switches change; reports ciOptions once. Same value: nothing.
    void SetOptions(TLXSynMemoOptions value);
    bool HasOption(TLXSynMemoOptions option) const { return (FOptions & option) != 0; }

    // Collects change items; delivers their union to OnChange when no update is open. An empty set
    // discards what is pending.
    void DoChange(TChangedItems items);
    TChangedItems PendingChanges() const { return FPendingChanges; }
    TLXChangeEvent OnChange;

    // Puts the document's view back to the start: caret and selection (0, 0), undo emptied, read-only
    // and overwrite switched off; the screen resets its scroll position and bookmarks.
    void ResetView();

    // Visible lines: a line's visible index (-1 when hidden or absent), or the line shown at a visible
    // index (-1 outside).
    int MapLine(int value, TLXMap direction) const;
    int VisibleLineOffset(int line, int delta, bool clamp) const;

    // Repaint requests, collected in the record of the open update and handed to the screen when it
    // ends (an update is opened for a request made outside one).
    void InvalidateLine(int line) { InvalidateLines(line, line); }
    void InvalidateLines(int first, int last);
    void InvalidateFromLine(int line);
    void InvalidateAll();

    // Called by the line store: the outermost update begins, and has settled.
    void UpdateStarted();
    void UpdateFinished();
    // Asks the screen to show a position; nothing without a screen.
    void ScrollIntoView(int col, int line, int marginChars);
    void ShowFileName(const std::string& fileName);

private:
    TLXSynMemoOptions FOptions = 0;
    TChangedItems FPendingChanges = 0;
    TLXSynMemoScreen* FScreen = nullptr;
    TLXClipboard* FClipboard = nullptr;
    TLXUpdateRecord FRecord;
    std::unique_ptr<TLXSynMemoStrings> FLines;
    std::unique_ptr<TLXSynMemoRange> FRange;
    std::unique_ptr<TLXSynMemoSections> FSections;
    std::unique_ptr<TLXSyntaxAttributes> FSyntaxAttributes;
};
