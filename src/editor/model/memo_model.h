// The document model of one editor control, and the interface through which the model reaches it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "editor/model/types.h"

class TLXSynMemoStrings;
class TLXSynMemoRange;
class TLXSynMemoSections;
class TLXSyntaxAttributes;
class TLXClipboard;

// Owns the line store, the range (caret, selection, undo), the section manager and the syntax
// attributes, reports changes in batches, and maps document lines to visible rows. The screen side
// (painting, caret, scrolling, captions) is reached through the virtual operations, which the editor
// control implements; a headless host implements them for tests and benchmarks.
class TLXSynMemoModel {
public:
    using TLXChangeEvent = std::function<void(TLXSynMemoModel* sender, TChangedItems items)>;

    TLXSynMemoModel();
    virtual ~TLXSynMemoModel();
    TLXSynMemoModel(const TLXSynMemoModel&) = delete;
    TLXSynMemoModel& operator=(const TLXSynMemoModel&) = delete;

    TLXSynMemoStrings* Lines() const { return FLines.get(); }
    TLXSynMemoRange* Range() const { return FRange.get(); }
    TLXSynMemoSections* Sections() const { return FSections.get(); }
    TLXSyntaxAttributes* SyntaxAttributes() const { return FSyntaxAttributes.get(); }

    TLXSynMemoOptions Options() const { return FOptions; }
    // Stores the options; file-name captions are applied when their switch turns on, the gutter
    // repainted when its style switches change; reports ciOptions once. Same value: nothing.
    void SetOptions(TLXSynMemoOptions value);
    bool HasOption(TLXSynMemoOptions option) const { return (FOptions & option) != 0; }

    // Collects change items; delivers their union to OnChange when no update bracket is open.
    // An empty set discards what is pending.
    virtual void DoChange(TChangedItems items);
    TChangedItems PendingChanges() const { return FPendingChanges; }
    // Delivers what is pending; the line store calls it when an outermost update has settled, so that
    // the host sees every change of an edit as soon as the edit is complete.
    void FlushChanges();
    TLXChangeEvent OnChange;

    // Puts the view back to the start: caret and selection (0, 0), undo emptied, read-only and
    // overwrite switched off. The control adds the scroll position and the bookmarks.
    virtual void ResetView();

    // Visible lines: MapLine(line, 1) is the line's visible index (-1 when hidden or absent),
    // MapLine(index, 0) the line shown at that visible index (-1 outside).
    int MapLine(int value, int direction) const;
    int VisibleLineOffset(int line, int delta, bool clamp) const;

    // The screen side.
    virtual void HideTextCaret() { }
    virtual void InvalidateLine(int /*line*/) { }
    virtual void InvalidateFromLine(int /*line*/) { }
    virtual void InvalidateAll() { }
    virtual void PaintDirtyRows() { }
    virtual void UpdateScrollBars() { }
    virtual void ScrollIntoView(int /*col*/, int /*line*/, int /*marginChars*/) { }
    virtual bool IsDesignMode() const { return false; }
    // The file name applied to the tab page holding the control and to the form holding it; each is
    // called only while its option is set. The control decides whether such a parent exists.
    virtual void ShowFileNameInTabSheet(const std::string& /*fileName*/) { }
    virtual void ShowFileNameInFormCaption(const std::string& /*fileName*/) { }

    // The clipboard the copy and paste commands use; null means no clipboard (they do nothing).
    TLXClipboard* Clipboard = nullptr;

protected:
    TLXSynMemoOptions FOptions = 0;

private:
    TChangedItems FPendingChanges = 0;
    std::unique_ptr<TLXSynMemoStrings> FLines;
    std::unique_ptr<TLXSynMemoRange> FRange;
    std::unique_ptr<TLXSynMemoSections> FSections;
    std::unique_ptr<TLXSyntaxAttributes> FSyntaxAttributes;
};
