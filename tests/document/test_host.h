// A headless host for the editor model: a document with a screen that records what the document asks of
// it, and reads and writes documents in the caret notation.
#pragma once

#include <string>
#include <vector>

#include "document/caret_notation.h"
#include "document/document.h"
#include "document/document_observer.h"
#include "document/line_store.h"
#include "document/sections/section_tree.h"
#include "document/text_cursor.h"
#include "document/undo_stack.h"

namespace kavro::document {

class TestHost : public Document, public DocumentObserver {
public:
    TestHost();

    void documentChanged(const ChangeRecord& record) override
    {
        updates.push_back(record);
        if (record.reveal)
            scrolls.push_back({record.reveal->column, record.reveal->line, record.reveal->marginChars});
        if (record.reset)
            ++viewResets;
        if (record.tabCaption)
            tabCaption = *record.tabCaption;
        if (record.windowCaption)
            formCaption = *record.windowCaption;
        // The observer is called first, outside any transaction; the change handler after it.
        observedOutsideTransactions = observedOutsideTransactions && !inTransaction();
        handlerCallsSeenByObserver = changes.size();
    }

    // Every delivery to the change handler, in order.
    std::vector<Changes> changes;
    // Every record the observer received, in order.
    std::vector<ChangeRecord> updates;
    int viewResets = 0;
    bool observedOutsideTransactions = true;
    std::size_t handlerCallsSeenByObserver = 0;
    struct Scroll {
        int col, line, margin;
    };
    std::vector<Scroll> scrolls;
    std::string tabCaption;
    std::string formCaption;

    void resetRecords();
    // The lines named for repainting by the finished updates, in order.
    std::vector<int> repaintedLines() const;

    // Loads a document given in caret notation (see caret_notation.h), unmodified, without scrolling.
    void setDoc(const std::string& notation);
    std::string doc() const { return caretNotationOf(*this); }
    // The plain lines joined with '\n'.
    std::string plainText() const;
};

// The lines of a document.
std::vector<std::string> linesOf(const Document& host);

// Loads text into a host as a file would be loaded (unmodified afterwards).
void loadText(Document& host, const std::string& text);

} // namespace kavro::document
