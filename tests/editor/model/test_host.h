// A headless host for the editor model: records what the model asks of the screen, and reads and
// writes documents in a compact caret notation.
#pragma once

#include <string>
#include <vector>

#include "editor/model/line_store.h"
#include "editor/model/memo_model.h"
#include "editor/model/range.h"
#include "editor/model/sections.h"

class TTestHost : public TLXSynMemoModel {
public:
    TTestHost();

    void InvalidateLine(int line) override { InvalidatedLines.push_back(line); }
    void InvalidateFromLine(int line) override { InvalidatedFrom.push_back(line); }
    void InvalidateAll() override { ++InvalidateAllCount; }
    void PaintDirtyRows() override { ++PaintCount; }
    void UpdateScrollBars() override { ++ScrollBarUpdates; }
    void HideTextCaret() override { ++CaretHides; }
    void ScrollIntoView(int col, int line, int margin) override { Scrolls.push_back({col, line, margin}); }
    void ShowFileNameInTabSheet(const std::string& name) override { TabCaption = name; }
    void ShowFileNameInFormCaption(const std::string& name) override { FormCaption = name; }

    // Every OnChange delivery, in order.
    std::vector<TChangedItems> Changes;
    std::vector<int> InvalidatedLines;
    std::vector<int> InvalidatedFrom;
    int InvalidateAllCount = 0;
    int PaintCount = 0;
    int ScrollBarUpdates = 0;
    int CaretHides = 0;
    struct TScroll {
        int Col, Line, Margin;
    };
    std::vector<TScroll> Scrolls;
    std::string TabCaption;
    std::string FormCaption;

    void ResetRecords();

    // Loads lines given in caret notation, lines separated by '\n': '|' is the caret with an empty
    // selection; '[' and ']' enclose a selection, the caret at ']' unless '|' stands right after '[';
    // '~' is a column of virtual space beyond the line's end.
    void SetDoc(const std::string& notation);
    // The document in the same notation.
    std::string Doc() const;
    // The plain lines joined with '\n'.
    std::string PlainText() const;
};

// The lines of a document.
std::vector<std::string> LinesOf(const TLXSynMemoModel& host);

// Loads text into a host as a file would be loaded (unmodified afterwards).
void LoadText(TLXSynMemoModel& host, const std::string& text);
