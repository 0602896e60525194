// The caret, the selection, every editing operation, the undo stack, and the clipboard and section
// commands at the caret.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/model/section_markers.h"
#include "editor/model/types.h"

class TLXSynMemoModel;
class TLXSMSectionClone;

// Which coordinate of the caret SetCaretCoord sets.
enum class TLXCoord {
    X,
    Y
};

// Blanks cut off the end of a line when the caret left it; kept so that undo can put them back.
struct TLXTrimmedBlanks {
    int Line = 0;
    std::string Blanks;
};

// One undo step: what the edit replaced and the section tree as it was before it.
class TLXSynMemoUndoItem {
public:
    TLXSynMemoUndoItem() = default;
    ~TLXSynMemoUndoItem();
    TLXSynMemoUndoItem(const TLXSynMemoUndoItem&) = delete;
    TLXSynMemoUndoItem& operator=(const TLXSynMemoUndoItem&) = delete;

    TPoint Pos;
    // The span that undo replaces by Text: the text the step put in.
    TPoint SelStart;
    TPoint SelEnd;
    bool Sealing = true;
    std::string Text;
    // The selection before the step, which undo selects again.
    TPoint SelectedStart;
    TPoint SelectedEnd;
    bool SelectionSealed = true;
    // One counted reference to a section tree root, released with the item.
    TLXSMSectionClone* Sections = nullptr;
    // The document had no lines before the step: undo takes away the line the step gave it.
    bool NoLines = false;
    // Trailing blanks trimmed after the step's edit, in the order they were cut; undo restores them
    // first, so that the edit is taken back on the text exactly as it left it.
    std::vector<TLXTrimmedBlanks> Trims;
    // Blanks trimmed before the edit by the same command (Backspace steps the caret up a line before it
    // joins); undo restores them after the edit is taken back.
    std::vector<TLXTrimmedBlanks> TrimsBefore;
};

// One redo step: a step that undo took back, and the lines it changed as they stood before the undo, so
// that redo puts them back exactly and the step becomes undoable again.
class TLXSynMemoRedoItem {
public:
    TLXSynMemoRedoItem() = default;
    ~TLXSynMemoRedoItem();
    TLXSynMemoRedoItem(const TLXSynMemoRedoItem&) = delete;
    TLXSynMemoRedoItem& operator=(const TLXSynMemoRedoItem&) = delete;

    std::unique_ptr<TLXSynMemoUndoItem> Step;
    int FirstLine = 0;
    std::vector<std::string> Lines;
    // The document's line count before the undo.
    int LineCount = 0;
    TPoint Pos;
    TPoint SelStart;
    TPoint SelEnd;
    bool Sealing = true;
    // One counted reference to the section tree before the undo.
    TLXSMSectionClone* Sections = nullptr;
    // Blanks trimmed while this was the newest redo step, in the order they were cut; redo puts them
    // back first, so that it starts from the text exactly as the undo left it.
    std::vector<TLXTrimmedBlanks> Trims;
    // How many trims the newest undo step held when this step was undone. The newest undo step also
    // records the trims made meanwhile; redo takes them off it again, since the text they were cut
    // from is gone once the step is redone.
    std::size_t UndoTrimsBefore = 0;
};

class TLXSynMemoRange {
public:
    explicit TLXSynMemoRange(TLXSynMemoModel* owner);
    ~TLXSynMemoRange();
    TLXSynMemoRange(const TLXSynMemoRange&) = delete;
    TLXSynMemoRange& operator=(const TLXSynMemoRange&) = delete;

    // Caret and selection. The caret stands at one end of the selection; while the selection is
    // sealed, moving the caret collapses the selection onto it.
    TPoint CaretPos() const { return FCaretPos; }
    TPoint SelStart() const { return FSelStart; }
    TPoint SelEnd() const { return FSelEnd; }
    bool Sealing() const { return FSealing; }
    void SetCaretPos(TPoint p);
    void SetCaretCoord(TLXCoord coord, int value);
    // Selects from start to end (given in either order) with the caret at the chosen end; an empty
    // selection is sealed.
    // Ends outside the document are clamped to it.
    void SetSelection(TPoint start, TPoint end, bool caretAtStart = false);
    void ResetSelection();
    void ExtendSelection(int delta, bool vertical, bool byRows);
    bool SelectionIsEmpty() const { return FSelStart == FSelEnd; }
    void ReplaceSelection(std::string_view text);
    void DeleteForward();
    void TrimCaretLine();
    std::string GetSelText() const;
    void SetSelStart(int offset);
    void SetSelLength(int count);
    void SelectAll();
    void SelectToStart();
    void SelectLine();
    void SelectRange(int start, int length);

    // Undo.
    TLXSynMemoUndoItem* PushUndo(std::string_view oldText);
    void Undo();
    bool CanUndo() const { return !FUndoList.empty(); }
    // Redo takes back the last undo: text, caret, selection and section tree as they were before it. Any
    // new step empties the redo list; the undo limit counts both lists together.
    void Redo();
    bool CanRedo() const { return !FRedoList.empty(); }
    // Newest last.
    const std::vector<std::unique_ptr<TLXSynMemoRedoItem>>& RedoItems() const { return FRedoList; }
    void ClearUndo();
    // Oldest first.
    const std::vector<std::unique_ptr<TLXSynMemoUndoItem>>& UndoItems() const { return FUndoList; }
    int UndoLimit() const { return FUndoLimit; }
    // Caret and selection at the start of the document, undo emptied.
    void Reset();
    // An outermost update of the document begins or ends: a step recorded during one owns the trims
    // made in it before the step.
    void UpdateBoundary();

    // Clipboard and section commands at the caret.
    std::string GetSelTextWithMarkers() const;
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    void PasteWithSections(std::string text);
    // Takes the markers out of a private clipboard text; the sections they make, inner ones first, with
    // lines counted from the text's first.
    static std::vector<TLXSectionSpan> ExtractMarkers(std::string& text);
    void CollapseSectionAtCaret(bool nested);
    void ExpandSectionAtCaret(bool nested);
    void RemoveSectionAtCaret(bool nested);
    void CreateSectionFromSelection();
    void JumpToSection(bool forward);

    TLXSynMemoModel* Owner() const { return FOwner; }

private:
    // Puts the caret on an existing position; a caret that an unsealed selection does not end at resets
    // the selection. No line is trimmed or added.
    void PlaceCaret(TPoint p);
    // Selects start..end again after an undo or redo put the caret back at one of its ends.
    void RestoreSelection(TPoint start, TPoint end, bool sealing);
    // What Redo needs to take back the undo of the step.
    std::unique_ptr<TLXSynMemoRedoItem> CaptureForRedo(const TLXSynMemoUndoItem& item) const;
    void SettleCaret(TPoint p);
    // Trims a line's trailing blanks, remembered by the newest undo step.
    void TrimLine(int line);
    // Whether placing the caret past the last line adds a line: the document has none, or its last line
    // is not empty once the line the caret leaves is trimmed.
    bool NeedsLineForCaret(bool leaving) const;
    // Gives the caret a line past the last one, as an undo step of its own that includes the trim of
    // the line the caret leaves.
    void AppendLineForCaret(bool trimFirst);

    TLXSynMemoModel* FOwner;
    TPoint FSelStart;
    TPoint FSelEnd;
    TPoint FCaretPos;
    bool FSealing = true;
    int FUndoLimit = 100;
    std::vector<std::unique_ptr<TLXSynMemoUndoItem>> FUndoList;
    // Newest last.
    std::vector<std::unique_ptr<TLXSynMemoRedoItem>> FRedoList;
    // Trims made in the current outermost update that no step of it has taken yet, and how many of them
    // stand, meanwhile, at the end of the newest step's list.
    std::vector<TLXTrimmedBlanks> FUpdateTrims;
    std::size_t FUpdateTrimsOnNewest = 0;
};

// The clipboard as the model sees it: plain text and the private text with section markers, both as
// 8-bit CP1251 strings.
class TLXClipboard {
public:
    virtual ~TLXClipboard() = default;
    // Replaces the clipboard's content with plain text, and the private text beside it when given.
    virtual void SetContent(const std::string& plainText, const std::string* sectionsText) = 0;
    virtual bool HasText() const = 0;
    virtual std::string GetText() const = 0;
    virtual bool HasSections() const = 0;
    virtual std::string GetSections() const = 0;
};
