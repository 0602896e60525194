// The document of one editor control: lines, caret and undo, sections and syntax, with no screen needed.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "document/document_observer.h"
#include "document/text_types.h"

namespace kavro::document {

class LineStore;
class TextCursor;
class SectionTree;
class SyntaxProfile;
class ClipboardPort;

// Which way mapLine maps: a document line to its visible index, or a visible index to its line.
enum class MapDirection {
    LineToRow,
    RowToLine
};

// Owns the line store, the range (caret, selection, undo), the section manager and the syntax
// attributes, reports changes in batches, and maps document lines to visible rows. A screen, when one
// is attached, is told what to repaint at the end of every update; the document never paints.
class Document {
public:
    using ChangeHandler = std::function<void(Document* sender, Changes items)>;

    Document();
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    LineStore* lines() const { return m_lines.get(); }
    TextCursor* cursor() const { return m_cursor.get(); }
    SectionTree* sections() const { return m_sections.get(); }
    SyntaxProfile* syntaxProfile() const { return m_syntaxProfile.get(); }

    // The screen that shows the document, or none.
    void setObserver(DocumentObserver* screen) { m_observer = screen; }
    DocumentObserver* observer() const { return m_observer; }
    // The clipboard the copy and paste commands use; none means they do nothing.
    void setClipboard(ClipboardPort* clipboard) { m_clipboard = clipboard; }
    ClipboardPort* clipboard() const { return m_clipboard; }

    EditorOptions options() const { return m_options; }
    // Stores the options; file-name captions are applied when their switch turns on, the gutter
    // repainted when its style switches change; reports ciOptions once. Same value: nothing.
    void setOptions(EditorOptions value);
    bool hasOption(EditorOptions option) const { return m_options.testAnyFlag(option); }

    // Collects change items; delivers their union to OnChange when no update is open. An empty set
    // discards what is pending.
    void reportChanges(Changes items);
    Changes pendingChanges() const { return m_pendingChanges; }
    ChangeHandler onChanged;

    // Puts the document's view back to the start: caret and selection (0, 0), undo emptied, read-only
    // and overwrite switched off; the screen resets its scroll position and bookmarks.
    void resetView();

    // Visible lines: a line's visible index (-1 when hidden or absent), or the line shown at a visible
    // index (-1 outside).
    int mapLine(int value, MapDirection direction) const;
    int lineAtRowOffset(int line, int delta, bool clamp) const;

    // Repaint requests, collected in the record of the open update and handed to the screen when it
    // ends (an update is opened for a request made outside one).
    void markLineChanged(int line) { markLinesChanged(line, line); }
    void markLinesChanged(int first, int last);
    void markLinesShifted(int line);
    void markAllChanged();

    // Called by the line store: the outermost update begins, and has settled.
    void updateStarted();
    void updateFinished();
    // Asks the screen to show a position; nothing without a screen.
    void scrollIntoView(int col, int line, int marginChars);
    void showFileName(const std::string& fileName);

private:
    EditorOptions m_options;
    Changes m_pendingChanges;
    DocumentObserver* m_observer = nullptr;
    ClipboardPort* m_clipboard = nullptr;
    ChangeRecord m_record;
    std::unique_ptr<LineStore> m_lines;
    std::unique_ptr<TextCursor> m_cursor;
    std::unique_ptr<SectionTree> m_sections;
    std::unique_ptr<SyntaxProfile> m_syntaxProfile;
};

} // namespace kavro::document
