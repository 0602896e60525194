// The diagnostics of a build as the assembler prints them, one a line: "NAME(LINE): error: MESSAGE" or
// "NAME(LINE): warning: MESSAGE", and the files they name.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavro::toolchain {

enum class Severity {
    Error,
    Warning
};

struct Diagnostic {
    // The file as the line names it: INCLUDE names as the source wrote them, relative to the folder of
    // the built document, or absolute.
    std::string file;
    int line = 0; // from 1
    Severity severity = Severity::Error;
    std::string message;
    // The line of the text it was read from, counted from 0.
    int textLine = 0;
};

// The diagnostic a line reports, or none when the line is no diagnostic.
std::optional<Diagnostic> parseDiagnostic(std::string_view line);

// Every diagnostic of a text, in order; lines end in LF (a CR before it is ignored).
std::vector<Diagnostic> diagnosticsOf(std::string_view text);

// The full name of the file a diagnostic names: a relative name is taken from the folder of the built
// document (documentFolder ends in '/'), and "." and ".." parts are resolved without asking the disk.
std::string resolveDiagnosticFile(const std::string& file, const std::string& documentFolder);

} // namespace kavro::toolchain
