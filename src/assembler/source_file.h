// A source file as the assembler reads it: its text with block comments blanked, split into lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kavroasm {

struct TSourceLine {
    std::string_view Text;
    std::int32_t Number = 0; // counted from 1
};

struct TSourceFile {
    std::string Name;   // as the command line or the INCLUDE wrote it; used in diagnostics
    std::string Path;   // where it was read from
    std::string Folder; // Path's folder with a trailing '/', or empty for the current folder
    std::string Text;
    std::vector<TSourceLine> Lines;
};

// Splits text into lines (CR LF, LF or CR end a line) and replaces the characters of /* ... */ comments by
// blanks, so that every later step sees a comment-free line; strings and ';' or '//' comments are respected
// so that "/*" inside them opens nothing.
void PrepareSource(TSourceFile& file);

// The folder part of a path, with its trailing '/'; empty when the path has no folder.
std::string FolderOf(std::string_view path);

} // namespace kavroasm
