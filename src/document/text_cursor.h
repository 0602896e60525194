// The caret, the selection, the editing primitive and the commands built on it, and the clipboard and
// section commands at the caret.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/edit_session.h"
#include "document/sections/section_markers.h"
#include "document/text_types.h"

namespace kavro::document {

class ClipboardPort;
class LineStore;
class SectionTree;
class UndoStack;

// What the caret and its commands need of the document around them.
class CursorHost {
public:
    virtual ~CursorHost() = default;
    virtual EditorOptions options() const = 0;
    // The clipboard the copy and paste commands use; none means they do nothing.
    virtual ClipboardPort* clipboard() const = 0;
};

// Which coordinate of the caret setCaretCoordinate sets.
enum class CaretCoordinate {
    X,
    Y
};

class TextCursor {
public:
    TextCursor(LineStore& lines, SectionTree& sections, UndoStack& undo, EditSession& session, const CursorHost& host);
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

    // Caret and selection at the start of the document.
    void reset();

    // For the undo stack, which replays recorded edits: replaces start..end by text with the edit
    // primitive (as a replay, it records no step), places the caret without trimming or adding lines,
    // and selects a former selection again.
    void replaceSpan(TextPos start, TextPos end, bool collapsesOnMove, std::string_view text);
    void placeCaret(TextPos p);
    void restoreSelection(TextPos start, TextPos end, bool sealing);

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

private:
    void settleCaret(TextPos p);
    // Trims a line's trailing blanks, remembered by the newest undo step.
    void trimLine(int line);
    // Whether placing the caret past the last line adds a line: the document has none, or its last line
    // is not empty once the line the caret leaves is trimmed.
    bool needsLineForCaret(bool leaving) const;
    // Gives the caret a line past the last one, as an undo step of its own that includes the trim of
    // the line the caret leaves.
    void appendLineForCaret(bool trimFirst);

    // The visible line delta rows away from line (clamped to the rows there are).
    int lineAtRowOffset(int line, int delta) const;
    void reportSelection();

    LineStore& m_lines;
    SectionTree& m_sections;
    UndoStack& m_undo;
    EditSession& m_session;
    const CursorHost& m_host;
    TextPos m_selectionStart;
    TextPos m_selectionEnd;
    TextPos m_caret;
    bool m_collapsesOnMove = true;
};

} // namespace kavro::document
