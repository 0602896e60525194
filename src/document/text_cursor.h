// The caret, the selection, every editing operation, the undo stack, and the clipboard and section
// commands at the caret.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/sections/section_markers.h"
#include "document/text_types.h"

namespace kavro::document {

class Document;
class SectionRoot;

// Which coordinate of the caret setCaretCoordinate sets.
enum class CaretCoordinate {
    X,
    Y
};

// Blanks cut off the end of a line when the caret left it; kept so that undo can put them back.
struct TrimmedBlanks {
    int line = 0;
    std::string blanks;
};

// One undo step: what the edit replaced and the section tree as it was before it.
class UndoStep {
public:
    UndoStep() = default;
    ~UndoStep();
    UndoStep(const UndoStep&) = delete;
    UndoStep& operator=(const UndoStep&) = delete;

    TextPos caret;
    // The span that undo replaces by Text: the text the step put in.
    TextPos spanStart;
    TextPos spanEnd;
    bool collapsesOnMove = true;
    std::string replacedText;
    // The selection before the step, which undo selects again.
    TextPos selectedStart;
    TextPos selectedEnd;
    bool selectionSealed = true;
    // One counted reference to a section tree root, released with the item.
    SectionRoot* sections = nullptr;
    // The document had no lines before the step: undo takes away the line the step gave it.
    bool noLines = false;
    // Trailing blanks trimmed after the step's edit, in the order they were cut; undo restores them
    // first, so that the edit is taken back on the text exactly as it left it.
    std::vector<TrimmedBlanks> trims;
    // Blanks trimmed before the edit by the same command (Backspace steps the caret up a line before it
    // joins); undo restores them after the edit is taken back.
    std::vector<TrimmedBlanks> trimsBefore;
};

// One redo step: a step that undo took back, and the lines it changed as they stood before the undo, so
// that redo puts them back exactly and the step becomes undoable again.
class RedoStep {
public:
    RedoStep() = default;
    ~RedoStep();
    RedoStep(const RedoStep&) = delete;
    RedoStep& operator=(const RedoStep&) = delete;

    std::unique_ptr<UndoStep> step;
    int firstLine = 0;
    std::vector<std::string> lines;
    // The document's line count before the undo.
    int lineCount = 0;
    TextPos caret;
    TextPos selectionStart;
    TextPos selectionEnd;
    bool collapsesOnMove = true;
    // One counted reference to the section tree before the undo.
    SectionRoot* sections = nullptr;
    // Blanks trimmed while this was the newest redo step, in the order they were cut; redo puts them
    // back first, so that it starts from the text exactly as the undo left it.
    std::vector<TrimmedBlanks> trims;
    // How many trims the newest undo step held when this step was undone. The newest undo step also
    // records the trims made meanwhile; redo takes them off it again, since the text they were cut
    // from is gone once the step is redone.
    std::size_t undoTrimsBefore = 0;
};

class TextCursor {
public:
    explicit TextCursor(Document* owner);
    ~TextCursor();
    TextCursor(const TextCursor&) = delete;
    TextCursor& operator=(const TextCursor&) = delete;

    // Caret and selection. The caret stands at one end of the selection; while the selection is
    // sealed, moving the caret collapses the selection onto it.
    TextPos caret() const { return m_caret; }
    TextPos selectionStart() const { return m_selectionStart; }
    TextPos selectionEnd() const { return m_selectionEnd; }
    bool collapsesOnMove() const { return m_collapsesOnMove; }
    void setCaretPos(TextPos p);
    void setCaretCoordinate(CaretCoordinate coord, int value);
    // Selects from start to end (given in either order) with the caret at the chosen end; an empty
    // selection is sealed.
    // Ends outside the document are clamped to it.
    void setSelection(TextPos start, TextPos end, bool caretAtStart = false);
    void resetSelection();
    void extendSelection(int delta, bool vertical, bool byRows);
    bool selectionIsEmpty() const { return m_selectionStart == m_selectionEnd; }
    void replaceSelection(std::string_view text);
    void deleteForward();
    void trimCaretLine();
    std::string selectedText() const;
    void setSelStart(int offset);
    void setSelLength(int count);
    void selectAll();
    void selectToStart();
    void selectToSameColumnOnNextLine();
    void selectRange(int start, int length);

    // Undo.
    UndoStep* recordUndoStep(std::string_view oldText);
    void undo();
    bool canUndo() const { return !m_undoSteps.empty(); }
    // Redo takes back the last undo: text, caret, selection and section tree as they were before it. Any
    // new step empties the redo list; the undo limit counts both lists together.
    void redo();
    bool canRedo() const { return !m_redoSteps.empty(); }
    // Newest last.
    const std::vector<std::unique_ptr<RedoStep>>& redoSteps() const { return m_redoSteps; }
    void clearUndo();
    // Oldest first.
    const std::vector<std::unique_ptr<UndoStep>>& undoSteps() const { return m_undoSteps; }
    int undoLimit() const { return m_undoLimit; }
    // Caret and selection at the start of the document, undo emptied.
    void reset();
    // An outermost update of the document begins or ends: a step recorded during one owns the trims
    // made in it before the step.
    void updateBoundary();

    // Clipboard and section commands at the caret.
    std::string selectedTextWithMarkers() const;
    void copyToClipboard();
    void cutToClipboard();
    void pasteFromClipboard();
    void pasteWithSections(std::string text);
    // Takes the markers out of a private clipboard text; the sections they make, inner ones first, with
    // lines counted from the text's first.
    static std::vector<SectionSpan> extractMarkers(std::string& text);
    void collapseSectionAtCaret(bool nested);
    void expandSectionAtCaret(bool nested);
    void removeSectionAtCaret(bool nested);
    void createSectionFromSelection();
    void jumpToSection(bool forward);

    Document* owner() const { return m_owner; }

private:
    // Puts the caret on an existing position; a caret that an unsealed selection does not end at resets
    // the selection. No line is trimmed or added.
    void placeCaret(TextPos p);
    // Selects start..end again after an undo or redo put the caret back at one of its ends.
    void restoreSelection(TextPos start, TextPos end, bool sealing);
    // What Redo needs to take back the undo of the step.
    std::unique_ptr<RedoStep> captureForRedo(const UndoStep& item) const;
    void settleCaret(TextPos p);
    // Trims a line's trailing blanks, remembered by the newest undo step.
    void trimLine(int line);
    // Whether placing the caret past the last line adds a line: the document has none, or its last line
    // is not empty once the line the caret leaves is trimmed.
    bool needsLineForCaret(bool leaving) const;
    // Gives the caret a line past the last one, as an undo step of its own that includes the trim of
    // the line the caret leaves.
    void appendLineForCaret(bool trimFirst);

    Document* m_owner;
    TextPos m_selectionStart;
    TextPos m_selectionEnd;
    TextPos m_caret;
    bool m_collapsesOnMove = true;
    int m_undoLimit = 100;
    std::vector<std::unique_ptr<UndoStep>> m_undoSteps;
    // Newest last.
    std::vector<std::unique_ptr<RedoStep>> m_redoSteps;
    // Trims made in the current outermost update that no step of it has taken yet, and how many of them
    // stand, meanwhile, at the end of the newest step's list.
    std::vector<TrimmedBlanks> m_updateTrims;
    std::size_t m_updateTrimsOnNewest = 0;
};

// The clipboard as the model sees it: plain text and the private text with section markers, both as
// 8-bit CP1251 strings.
class ClipboardPort {
public:
    virtual ~ClipboardPort() = default;
    // Replaces the clipboard's content with plain text, and the private text beside it when given.
    virtual void setContent(const std::string& plainText, const std::string* sectionsText) = 0;
    virtual bool hasText() const = 0;
    virtual std::string getText() const = 0;
    virtual bool hasSections() const = 0;
    virtual std::string getSections() const = 0;
};

} // namespace kavro::document
