// The caret, the selection, every editing operation, the undo stack, and the clipboard and section
// commands at the caret.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/model/types.h"

class TLXSynMemoModel;
class TLXSMSectionClone;

// One undo step: what the edit replaced and the section tree as it was before it.
class TLXSynMemoUndoItem {
public:
    TLXSynMemoUndoItem() = default;
    ~TLXSynMemoUndoItem();
    TLXSynMemoUndoItem(const TLXSynMemoUndoItem&) = delete;
    TLXSynMemoUndoItem& operator=(const TLXSynMemoUndoItem&) = delete;

    TPoint Pos;
    TPoint SelStart;
    TPoint SelEnd;
    bool Sealing = true;
    std::string Text;
    // One counted reference to a section tree root, released with the item.
    TLXSMSectionClone* Sections = nullptr;
};

class TLXSynMemoRange {
public:
    explicit TLXSynMemoRange(TLXSynMemoModel* owner);
    ~TLXSynMemoRange();
    TLXSynMemoRange(const TLXSynMemoRange&) = delete;
    TLXSynMemoRange& operator=(const TLXSynMemoRange&) = delete;

    // Caret and selection.
    void SetCaretPos(TPoint p);
    void SetCaretCoord(int coord, int value);
    void ResetSelection();
    void ExtendSelection(int delta, bool vertical, bool byRows);
    bool SelectionIsEmpty() const { return SelStart == SelEnd; }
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
    bool CanUndo() const { return !UndoList.empty(); }
    void ClearUndo();

    // Clipboard and section commands at the caret.
    std::string GetSelTextWithMarkers() const;
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    void PasteWithSections(std::string text);
    static void ExtractMarkers(std::string& text, std::vector<std::pair<int, int>>& pairs);
    void CollapseSectionAtCaret(bool nested);
    void ExpandSectionAtCaret(bool nested);
    void RemoveSectionAtCaret(bool nested);
    void CreateSectionFromSelection();
    void JumpToSection(bool forward);

    TLXSynMemoModel* Owner() const { return FOwner; }

    TPoint SelStart;
    TPoint SelEnd;
    TPoint CaretPos;
    bool Sealing = true;
    int UndoLimit = 100;
    // Oldest first.
    std::vector<std::unique_ptr<TLXSynMemoUndoItem>> UndoList;

private:
    TLXSynMemoModel* FOwner;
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
