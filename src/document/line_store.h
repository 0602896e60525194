// The line store: the lines of one document with the comment state each hands down, the update bracket
// that defers all follow-up work, and the document file.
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
#include "document/line_range_set.h"
#include "document/sections/section_markers.h"
#include "document/syntax/tokenizer.h"
#include "document/text_blocks.h"
#include "document/text_types.h"

namespace kavro::document {

class Document;
class LineStore;

// The one way to run work inside an update of a document: the update opens with the guard and ends
// when the scope ends, or earlier at Close(). An exception that leaves the scope ends it too, so that
// the control never stays frozen in an update that nobody closes. The end of the outermost update
// settles the deferred work and hands the screen the record of what changed; it may raise (a change
// handler of the host), which is why the guard's end may raise when no other error is on its way.
class UpdateScope {
public:
    // A null line store makes a guard that does nothing.
    explicit UpdateScope(LineStore* lines);
    ~UpdateScope() noexcept(false);
    UpdateScope(const UpdateScope&) = delete;
    UpdateScope& operator=(const UpdateScope&) = delete;
    void close();

private:
    LineStore* m_lines;
    int m_exceptions;
};

class LineStore {
public:
    explicit LineStore(Document* owner);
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

    // Line changes. Outside raw mode each runs in its own update bracket, marks the line for
    // re-tokenizing, keeps the sections in step and schedules the repaint.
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

    // Update bracket; only the outermost Begin and End do work. Prefer UpdateScope.
    void beginUpdate();
    void endUpdate();
    int updateCount() const { return m_updateCount; }
    // An update is open, or the outermost one has closed and its deferred work (layout, comment
    // states) is still running; nothing is painted meanwhile, so that each row is painted once.
    bool updating() const { return m_updateCount > 0 || m_settling; }

    // Deferred work, settled when the outermost update ends.
    void noteSectionsChanged() { m_updateFlags |= Pending::SectionsChanged | Pending::LayoutDirty; }
    void noteLayoutChanged() { m_updateFlags |= Pending::LayoutDirty; }
    void noteLayoutDone() { m_updateFlags.setFlag(Pending::LayoutDirty, false); }
    bool layoutPending() const { return m_updateFlags.testAnyFlag(Pending::LayoutDirty); }
    void retokenizeAll() { m_updateFlags |= Pending::RetokenizeAll; }
    // Undo replays an edit: line changes leave the sections and the undo stack alone.
    void setReplaying(bool on);
    bool replaying() const { return m_updateFlags.testAnyFlag(Pending::Replaying); }
    // What an undo settles: the layout, and the comment states of the replayed lines, without marking
    // the document modified.
    void settleAsUndo() { m_updateFlags = Pending::LayoutDirty | Pending::RetokenizeChanged; }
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

    // Document files: CR LF, lone CR and lone LF end lines on reading; CR LF after every line on writing.
    void load(std::istream& stream);
    void save(std::ostream& stream);
    void load(const std::string& fileName);
    void save(const std::string& fileName);

    bool hasLine(int index) const { return index >= 0 && index < lineCount(); }

    void setFileName(const std::string& name);
    const std::string& fileName() const { return m_fileName; }
    void setModified(bool value);
    bool modified() const { return m_modified; }

    int offsetOf(int x, int y) const;
    TextPos positionOf(int offset) const;

    // Length of the longest line, kept up to date incrementally.
    int maxLineLength() const;

    Document* owner() const { return m_owner; }

    // The document has no file yet: it was made by New and never saved or loaded.
    bool isNew() const { return m_isNew; }
    // Lines change without follow-up work while a document is being loaded.
    bool rawMode() const { return m_rawMode; }
    // The text last loaded held section markers: its file keeps its sections in the text.
    bool loadedWithMarkers() const { return m_loadedWithMarkers; }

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

    void settle();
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

    Document* m_owner;
    TextBlocks m_text;
    // Sum of the lines' lengths, the live part of m_text.
    std::size_t m_textBytes = 0;
    mutable ChunkedVector<Line> m_lines;
    std::string m_fileName;
    bool m_modified = false;
    bool m_isNew = false;
    bool m_rawMode = false;
    bool m_loadedWithMarkers = false;
    PendingWork m_updateFlags;
    int m_updateCount = 0;
    bool m_settling = false;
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
