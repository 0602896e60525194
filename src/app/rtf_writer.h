// Export of a highlighted document as RTF: the font and colour tables, and one formatted run per token
// that does not look like plain text.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "editor/model/types.h"

class TLXSynMemoModel;

// A formatted stretch of one line.
struct TRtfRun {
    int Start = 0; // 0-based column
    int Length = 0;
    TColor Fore = clBlack;
    TFontStyles Style = 0;
};

// The RTF text for lines (CP1251) with their runs, in the given font. System colours and clDefault are
// turned into RGB colours by resolve (clDefault means the default text colour, black).
std::string WriteRtf(const std::vector<std::string>& lines, const std::vector<std::vector<TRtfRun>>& runs,
                     const std::string& fontName, int pointSize, const std::function<TColor(TColor)>& resolve);

// The runs of a document: every token whose class is not drawn like plain text, with its class's
// foreground and style. Backgrounds are not exported.
std::vector<std::vector<TRtfRun>> DocumentRuns(const TLXSynMemoModel& memo);

// The classic RGB values of the system colours, for use where no palette is at hand.
TColor ClassicSystemColor(TColor color);
