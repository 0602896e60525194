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

namespace kavro::document {

class TestHost : public Document, public DocumentObserver {
public:
    TestHost();

    void hideTextCaret() override { ++caretHides; }
    void updateFinished(const ChangeRecord& record) override { updates.push_back(record); }
    void scrollIntoView(int col, int line, int margin) override { scrolls.push_back({col, line, margin}); }
    void resetView() override { ++viewResets; }
    void showFileName(CaptionPlace where, const std::string& name) override
    {
        (where == CaptionPlace::TabSheet ? tabCaption : formCaption) = name;
    }

    // Every OnChange delivery, in order.
    std::vector<Changes> changes;
    // Every finished update, in order.
    std::vector<ChangeRecord> updates;
    int caretHides = 0;
    int viewResets = 0;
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
