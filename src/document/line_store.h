// The line store: the lines of one document with the comment state each hands down, and the document
// file.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/chunked_vector.h"
#include "document/edit_session.h"
#include "document/line_range_set.h"
#include "document/sections/section_markers.h"
#include "document/syntax/tokenizer.h"
#include "document/text_blocks.h"
#include "document/text_types.h"

namespace kavro::document {

class SyntaxProfile;

// Told about the lines as they come and go. The section tree keeps its bounds in step; the document
// resets its caret and view when the store is filled anew.
class LineListener {
public:
    virtual ~LineListener() = default;
    virtual void linesInserted(int index, int count) = 0;
    virtual void linesRemoved(int index, int count) = 0;
    // The store was emptied or filled anew (a load, a new document); sections are those its file's
    // markers made, nested ones after the one around them.
    virtual void linesReset(const std::vector<SectionSpan>& sections) = 0;
    // The file name changed.
    virtual void fileNameChanged(const std::string& fileName) { (void)fileName; }
};

// What a save writes besides the lines: the section markers, when the document keeps them in its file.
class MarkerSource {
public:
    virtual ~MarkerSource() = default;
    virtual bool writesMarkers() const = 0;
    // Puts the markers at the starts of the lines.
    virtual void addMarkers(std::vector<std::string>& lines) const = 0;
};

class LineStore {
public:
    // The store takes part in the session's transactions and tokenizes with the profile.
    LineStore(EditSession& session, const SyntaxProfile* profile);
    ~LineStore();
    LineStore(const LineStore&) = delete;
    LineStore& operator=(const LineStore&) = delete;

    int lineCount() const { return static_cast<int>(m_lines.size()); }
    // The text of line i; raises IndexError outside 0..Count-1. The view survives edits (a changed
    // line gets new room) until the next load, Clear or idle work, which may move texts.
    std::string_view line(int index) const;
    std::string_view operator[](int index) const { return line(index); }
    // All lines joined, each followed by CR LF.
    std::string text() const;
    // Counts the changes of the text (lines changed, inserted, removed, loaded), so that a reader can tell
    // whether the text is still what it saw.
    std::uint64_t revision() const { return m_revision; }

    // Line changes. Outside raw mode each runs in a transaction of the session, marks the line for
    // re-tokenizing, tells the listeners and schedules the repaint.
    void setLine(int index, std::string_view text);
    void insertLine(int index, std::string_view text);
    void appendLine(std::string_view text) { insertLine(lineCount(), text); }
    void removeLine(int index);
    // Bulk forms used by the editing primitive: the same effect as Count single calls at the same index.
    void insertLines(int index, int count);
    void removeLines(int index, int count);
    void clear();
    // Resets to a new untitled document.
    void resetUntitled();

    // Listeners are told about lines as they come and go, in the order they were added.
    void addListener(LineListener* listener) { m_listeners.push_back(listener); }
    // Where a save finds the section markers; none writes the plain lines.
    void setMarkerSource(const MarkerSource* source) { m_markerSource = source; }
    // The end of the outermost transaction: the comment states of the edited lines and as far as their
    // change reaches, and the rows to repaint for them. Only the document calls it.
    void settle(PendingWork work);
    // Cuts blanks and control characters off the end of a line without counting it as an edit, and
    // returns what it cut.
    std::string trimLineEnd(int index);

    // Tokens are made when they are asked for. Each line keeps only the comment state it hands down
    // to the next line. The states are settled from the top down: as far as a line asked for needs
    // them; after an edit, for the edited lines and as far as their change of state reaches, up to a
    // few hundred lines (past that every row below is repainted); and the rest in idle time. Whatever
    // is asked for equals a full pass over the document from the top.
    LineTokens tokens(int index) const;
    // Idle work: settles the comment states of up to `lines` more lines and gives dead text room back.
    // Returns whether work is left.
    bool settleSome(int lines);
    bool idleWorkPending() const { return m_settled < lineCount() || textWantsCompacting(); }
    // Bytes the text blocks hold, the dead texts of changed lines included.
    std::size_t textBytesHeld() const { return m_text.usedBytes(); }
    // Settles every line's state now.
    void settleAllStates() const { settleTo(lineCount()); }

    // Document files: CR LF, lone CR and lone LF end lines on reading. Writing puts the line end the file
    // was loaded with after every line (the first line end in it decides), so that a file is not changed
    // on every line by an edit of one; a document not loaded from a file writes LF.
    void load(std::istream& stream);
    void save(std::ostream& stream);
    void load(const std::string& fileName);
    void save(const std::string& fileName);

    bool hasLine(int index) const { return index >= 0 && index < lineCount(); }

    // The line end that a save writes; text() and the clipboard always use CR LF.
    LineBreak lineBreak() const { return m_lineBreak; }
    void setLineBreak(LineBreak lineBreak) { m_lineBreak = lineBreak; }

    void setFileName(const std::string& name);
    const std::string& fileName() const { return m_fileName; }
    void setModified(bool value);
    bool modified() const { return m_modified; }

    int offsetOf(int x, int y) const;
    TextPos positionOf(int offset) const;

    // Length of the longest line, kept up to date incrementally.
    int maxLineLength() const;

    // The document has no file yet: it was made by New and never saved or loaded.
    bool isNew() const { return m_isNew; }
    // Lines change without follow-up work while a document is being loaded.
    bool rawMode() const { return m_rawMode; }
    // The text last loaded held section markers: its file keeps its sections in the text.
    bool loadedWithMarkers() const { return m_loadedWithMarkers; }
    // A text that did not come from the document's file (a recovered page) takes the file's own answer.
    void setLoadedWithMarkers(bool value) { m_loadedWithMarkers = value; }

    // Untitled documents are numbered process-wide: new1.asm, new2.asm, ...
    static int newDocCounter;

private:
    // One line: where its text lies in the text blocks, and the comment state it hands down to the
    // line below (current for the lines above m_settled).
    struct Line {
        const char* text = nullptr;
        std::uint32_t length = 0;
        TokenKind exit = TokenKind::Text;
        std::string_view view() const { return {text, length}; }
    };

    Line& lineAt(int index) { return m_lines[static_cast<std::size_t>(index)]; }
    const Line& lineAt(int index) const { return m_lines[static_cast<std::size_t>(index)]; }
    void checkIndex(int index) const;
    // Comment states.
    TokenKind entryState(int index) const;
    bool stepSettled() const;
    void settleTo(int index) const;
    void settleEdits();
    void moveFrontierTo(int index);
    void markStale(int first, int last);
    void insertBlankLines(int index, int count);
    void eraseLines(int index, int count);
    void staleAll();
    // Text storage.
    void setLineText(int index, std::string_view stored);
    bool textWantsCompacting() const;
    void compactText();
    void noteLengthAdded(std::size_t length);
    void noteLengthRemoved(std::size_t length);
    std::string documentTextForSave();
    void loadText(std::string&& content);
    // Makes the lines of a text read from a file, keeping the text as their block; a NUL byte stays a
    // character of its line.
    void adoptText(std::string&& content);
    // Takes the section markers out of the loaded lines, repairing unbalanced ones with lines of their
    // own, and returns the sections they describe.
    std::vector<SectionSpan> takeMarkers();
    void insertRawLine(int index, std::string_view text);

    EditSession& m_session;
    const SyntaxProfile* m_profile;
    std::vector<LineListener*> m_listeners;
    const MarkerSource* m_markerSource = nullptr;
    TextBlocks m_text;
    // Sum of the lines' lengths, the live part of m_text.
    std::size_t m_textBytes = 0;
    mutable ChunkedVector<Line> m_lines;
    std::string m_fileName;
    bool m_modified = false;
    std::uint64_t m_revision = 0;
    bool m_isNew = false;
    bool m_rawMode = false;
    bool m_loadedWithMarkers = false;
    LineBreak m_lineBreak = LineBreak::Lf;
    // The lines above m_settled hand down their current states. Below it, every line not in m_stale holds
    // the state that its text gives from the state stored on the line above it, so that the settling
    // stops as soon as a line hands down what it handed down before and no stale line follows.
    mutable int m_settled = 0;
    mutable LineRangeSet m_stale;
    // The stale lines that edits of the open update touched: settling after the update goes on at
    // least until it has passed them all.
    LineRangeSet m_edited;
    // The first line whose state changed while lines were asked for inside the open update.
    mutable int m_repaintFrom = INT_MAX;
    mutable LineTokens m_scratch;
    // Longest line length and how many lines have it; recomputed lazily when the last one goes.
    mutable std::size_t m_maxLength = 0;
    mutable std::size_t m_maxCount = 0;
    mutable bool m_maxValid = true;
};

} // namespace kavro::document
