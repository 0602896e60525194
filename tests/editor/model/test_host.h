// A headless host for the editor model: a document with a screen that records what the document asks of
// it, and reads and writes documents in the caret notation.
#pragma once

#include <string>
#include <vector>

#include "editor/caret_notation.h"
#include "editor/model/line_store.h"
#include "editor/model/memo_model.h"
#include "editor/model/range.h"
#include "editor/model/screen.h"
#include "editor/model/sections.h"

class TTestHost : public TLXSynMemoModel, public TLXSynMemoScreen {
public:
    TTestHost();

    void HideTextCaret() override { ++CaretHides; }
    void UpdateFinished(const TLXUpdateRecord& record) override { Updates.push_back(record); }
    void ScrollIntoView(int col, int line, int margin) override { Scrolls.push_back({col, line, margin}); }
    void ResetView() override { ++ViewResets; }
    void ShowFileName(TLXCaption where, const std::string& name) override
    {
        (where == TLXCaption::TabSheet ? TabCaption : FormCaption) = name;
    }

    // Every OnChange delivery, in order.
    std::vector<TChangedItems> Changes;
    // Every finished update, in order.
    std::vector<TLXUpdateRecord> Updates;
    int CaretHides = 0;
    int ViewResets = 0;
    struct TScroll {
        int Col, Line, Margin;
    };
    std::vector<TScroll> Scrolls;
    std::string TabCaption;
    std::string FormCaption;

    void ResetRecords();
    // The lines named for repainting by the finished updates, in order.
    std::vector<int> RepaintedLines() const;

    // Loads a document given in caret notation (see caret_notation.h), unmodified, without scrolling.
    void SetDoc(const std::string& notation);
    std::string Doc() const { return CaretNotationOf(*this); }
    // The plain lines joined with '\n'.
    std::string PlainText() const;
};

// The lines of a document.
std::vector<std::string> LinesOf(const TLXSynMemoModel& host);

// Loads text into a host as a file would be loaded (unmodified afterwards).
void LoadText(TLXSynMemoModel& host, const std::string& text);
