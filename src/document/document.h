// The document of one editor view: lines, caret and undo, sections and syntax, with no screen needed.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "document/document_observer.h"
#include "document/edit_session.h"
#include "document/line_store.h"
#include "document/text_cursor.h"
#include "document/text_types.h"

namespace kavro::document {

class ClipboardPort;
class SectionTree;
class SyntaxProfile;
class UndoStack;

// Which way mapLine maps: a document line to its visible index, or a visible index to its line.
enum class MapDirection {
    LineToRow,
    RowToLine
};

// Owns the line store, the caret with its edits, the undo stack, the section tree and the syntax
// profile, and runs the one transaction they all take part in: edits collect one change record, and
// when the outermost transaction ends the document settles (layout, tokens), hands the record to its
// observer once and then the changes to its change handler. The observer and the handler are never
// called from inside a transaction. The parts reach the document only through the narrow interfaces it
// implements: the session, the line listener, the marker source and the cursor's host.
class Document : public EditSession, private LineListener, private MarkerSource, private CursorHost {
public:
    using Transaction = document::Transaction;
    using ChangeHandler = std::function<void(Document* sender, Changes items)>;

    Document();
    ~Document() override;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    LineStore* lines() const { return m_lines.get(); }
    TextCursor* cursor() const { return m_cursor.get(); }
    UndoStack* undoStack() const { return m_undoStack.get(); }
    SectionTree* sections() const { return m_sections.get(); }
    SyntaxProfile* syntaxProfile() const { return m_syntaxProfile.get(); }

    // The screen that shows the document, or none.
    void setObserver(DocumentObserver* observer) { m_observer = observer; }
    DocumentObserver* observer() const { return m_observer; }
    // The clipboard the copy and paste commands use; none means they do nothing.
    void setClipboard(ClipboardPort* clipboard) { m_clipboard = clipboard; }
    ClipboardPort* clipboard() const override { return m_clipboard; }

    EditorOptions options() const override { return m_options; }
    // Stores the options; file-name captions are shown when their switch turns on, every row repainted
    // when the gutter's style switches change; reports Change::Options. Same value: nothing.
    void setOptions(EditorOptions value);
    bool hasOption(EditorOptions option) const { return m_options.testAnyFlag(option); }

    // Adds changes to the record of the open transaction, or reports them in a transaction of their own.
    void reportChanges(Changes items);
    ChangeHandler onChanged;

    // The whole text with the section markers in front of their lines, each line followed by CR LF, as a
    // file that keeps its sections holds it, whatever the document's own save writes.
    std::string textWithMarkers() const;
    // The same in pieces: the markers of the lines that have any, then lines first..last-1 with theirs
    // appended to text, as long as the document does not change in between.
    std::map<int, std::string> markerPrefixes() const;
    void appendWithMarkers(std::string& text, const std::map<int, std::string>& prefixes, int first, int last) const;

    // Puts the document's view back to the start: caret and selection (0, 0), undo emptied, read-only
    // and overwrite switched off; the observer resets its scroll position and bookmarks.
    void resetView();

    // Visible lines: a line's visible index (-1 when hidden or absent), or the line shown at a visible
    // index (-1 outside).
    int mapLine(int value, MapDirection direction) const;
    int lineAtRowOffset(int line, int delta, bool clamp) const;

    // Repaint requests, collected in the record of the open transaction (one is opened for a request
    // made outside one).
    void markLineChanged(int line) { markLinesChanged(line, line); }
    void markLinesChanged(int first, int last);
    void markLinesShifted(int line);
    void markAllChanged();

    // The session.
    void beginTransaction() override;
    void endTransaction() override;
    bool inTransaction() const override { return m_depth > 0 || m_settling; }
    bool settling() const override { return m_settling; }
    ChangeRecord& record() override { return m_record; }
    void addPending(PendingWork work) override { m_pending |= work; }
    void clearPending(PendingWork work) override { m_pending &= ~work; }
    PendingWork pending() const override { return m_pending; }
    void settleAsUndo() override { m_pending = Pending::LayoutDirty | Pending::RetokenizeChanged; }
    bool replaying() const override { return m_replaying; }
    void setReplaying(bool on) override { m_replaying = on; }

private:
    // The line listener: a reset of the lines resets the view; a new file name shows in the captions.
    void linesInserted(int, int) override { }
    void linesRemoved(int, int) override { }
    void linesReset(const std::vector<SectionSpan>&) override { resetView(); }
    void fileNameChanged(const std::string& fileName) override;
    // The marker source of saves.
    bool writesMarkers() const override { return hasOption(EditorOption::WriteMarkersOnSave); }
    void addMarkers(std::vector<std::string>& lines) const override;

    // The outermost transaction ends: the pending work is settled, then the record delivered.
    void finish();

    EditorOptions m_options;
    DocumentObserver* m_observer = nullptr;
    ClipboardPort* m_clipboard = nullptr;
    ChangeRecord m_record;
    PendingWork m_pending;
    int m_depth = 0;
    bool m_settling = false;
    bool m_replaying = false;
    std::unique_ptr<SyntaxProfile> m_syntaxProfile;
    std::unique_ptr<LineStore> m_lines;
    std::unique_ptr<SectionTree> m_sections;
    std::unique_ptr<UndoStack> m_undoStack;
    std::unique_ptr<TextCursor> m_cursor;
};

} // namespace kavro::document
