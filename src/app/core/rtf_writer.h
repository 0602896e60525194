// Export of a highlighted document as RTF: the font and colour tables, and one formatted run per token
// that does not look like plain text.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "document/text_types.h"

namespace kavro::document {
class Document;
}

namespace kavro::app {

// A formatted stretch of one line.
struct RtfRun {
    int start = 0; // 0-based column
    int length = 0;
    platform::Color fore = platform::colors::kBlack;
    document::FontStyles style;
};

// The RTF text for lines (CP1251) with their runs, in the given font. System colours and colors::defaultColor are
// turned into RGB colours by resolve (colors::defaultColor means the default text colour, black).
std::string writeRtf(const std::vector<std::string>& lines, const std::vector<std::vector<RtfRun>>& runs,
                     const std::string& fontName, int pointSize,
                     const std::function<platform::Color(platform::Color)>& resolve);

// The runs of a document: every token whose class is not drawn like plain text, with its class's
// foreground and style. Backgrounds are not exported.
std::vector<std::vector<RtfRun>> documentRuns(const document::Document& source);

// The classic RGB values of the system colours, for use where no palette is at hand.
platform::Color classicSystemColor(platform::Color color);

} // namespace kavro::app
