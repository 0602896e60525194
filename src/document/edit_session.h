// What the parts of a document share while it changes: the open transaction, the record of what it
// changed, and the work deferred to its end. The document is the one session; its parts reach it only
// through this interface.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "document/text_types.h"
#include "platform/flags.h"

namespace kavro::document {

// What one transaction of a document changed, handed to the document's observer once, when the
// outermost transaction has settled. Lines are document line indexes as they stand at its end.
class ChangeRecord {
public:
    struct LineSpan {
        int first;
        int last;
    };
    // A position the caret's moves asked to be shown: the column of the line with marginChars x 10
    // pixels to spare.
    struct Reveal {
        int column;
        int line;
        int marginChars;
    };

    // Rows showing these lines are painted again.
    void addLine(int line) { addLines(line, line); }
    void addLines(int first, int last);
    // Lines were inserted or removed here: every row from this line's row down shows other lines now.
    void addShift(int line) { shiftFrom = shiftFrom < 0 ? line : std::min(shiftFrom, line); }
    // Every row is painted again.
    void addAll() { all = true; }
    bool contains(int line) const;
    // Nothing to paint.
    bool empty() const { return !all && shiftFrom < 0 && lines.empty(); }

    // Ascending, disjoint and not adjacent while lines arrive in order; a long list is folded into one
    // range, which paints a few rows more but keeps the record small.
    std::vector<LineSpan> lines;
    int shiftFrom = -1;
    bool all = false;
    // What the change handlers are told: caret or selection moved, the modified flag or the file
    // changed, sections, the undo stack, the options.
    Changes changes;
    // The last position asked to be shown.
    std::optional<Reveal> reveal;
    // The document went back to its start (a load, a new document): scroll position, drag states and
    // bookmarks go too.
    bool reset = false;
    // The file name to show in the page's tab and in the window's title, when it changed while the
    // matching option is set.
    std::optional<std::string> tabCaption;
    std::optional<std::string> windowCaption;

private:
    static constexpr std::size_t kMaxRanges = 64;
};

// Work collected during a transaction and done when the outermost one ends.
enum class Pending : std::uint8_t {
    TextChanged = 1 << 0,
    SectionsChanged = 1 << 1,
    LayoutDirty = 1 << 2,
    RetokenizeAll = 1 << 3,
    // Re-tokenize the lines that need it without marking the document modified (undo). Gives the same
    // tokens as a full pass, because every line that was not touched is already current.
    RetokenizeChanged = 1 << 4,
};
using PendingWork = platform::Flags<Pending>;
KAVRO_DECLARE_FLAGS_OPERATORS(Pending)

class EditSession {
public:
    virtual ~EditSession() = default;
    // Opens the transaction, or a nested one inside it.
    virtual void beginTransaction() = 0;
    // Closes one; the outermost settles the pending work and hands the record to the observer, then the
    // changes to the change handler. May raise what those raise.
    virtual void endTransaction() = 0;
    // A transaction is open, or the outermost is settling.
    virtual bool inTransaction() const = 0;
    // The outermost transaction is settling its pending work (inTransaction() is true then too).
    virtual bool settling() const = 0;

    // The record of the open transaction (one is opened for a change made outside one).
    virtual ChangeRecord& record() = 0;
    virtual void addPending(PendingWork work) = 0;
    virtual void clearPending(PendingWork work) = 0;
    virtual PendingWork pending() const = 0;
    // Replaces the pending work: undo and redo settle without marking the document modified.
    virtual void settleAsUndo() = 0;
    // Undo and redo replay recorded text; the edits they make are no new steps, and the section tree is
    // put back whole afterwards rather than moved line by line.
    virtual bool replaying() const = 0;
    virtual void setReplaying(bool on) = 0;
};

// Runs work inside a transaction of a document: it opens with the scope and ends when the scope ends, or
// earlier at close(). An exception that leaves the scope ends it too, so that the document never stays
// inside a transaction nobody closes. The end of the outermost may raise (a change handler of the host),
// which is why the scope's end may raise when no other error is on its way.
class Transaction {
public:
    // A null session makes a scope that does nothing.
    explicit Transaction(EditSession* session);
    explicit Transaction(EditSession& session) : Transaction(&session) { }
    ~Transaction() noexcept(false);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void close();

private:
    EditSession* m_session;
    int m_exceptions;
};

} // namespace kavro::document
