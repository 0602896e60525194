// A source file as the assembler reads it: its text with block comments blanked, split into lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kavro::assembler {

struct SourceLine {
    std::string_view text;
    std::int32_t number = 0; // counted from 1
};

struct SourceFile {
    std::string name;   // as the command line or the INCLUDE wrote it; used in diagnostics
    std::string path;   // where it was read from
    std::string folder; // Path's folder with a trailing '/', or empty for the current folder
    std::string text;
    std::vector<SourceLine> lines;
};

// Splits text into lines (CR LF, LF or CR end a line) and replaces the characters of /* ... */ comments by
// blanks, so that every later step sees a comment-free line; strings and ';' or '//' comments are respected
// so that "/*" inside them opens nothing.
void prepareSource(SourceFile& file);

// The folder part of a path, with its trailing '/'; empty when the path has no folder.
std::string folderOf(std::string_view path);

} // namespace kavro::assembler
