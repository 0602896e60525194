// Line splitting and block-comment blanking of source files.
#include "source_file.h"

namespace kavro::assembler {

namespace {

constexpr std::size_t kSectionMarkerLength = 4;

bool isSectionMarker(std::string_view line)
{
    if (line.size() < kSectionMarkerLength)
        return false;
    const std::string_view head = line.substr(0, kSectionMarkerLength);
    return head == "{<+}" || head == "{<-}" || head == "{>>}";
}

bool isWordChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Blanks block comments on one line; inComment carries an open "/*" across lines.
void blankComments(char* const lineStart, char* end, bool& inComment)
{
    char* p = lineStart;
    while (p < end) {
        if (inComment) {
            if (*p == '*' && p + 1 < end && p[1] == '/') {
                p[0] = p[1] = ' ';
                p += 2;
                inComment = false;
            } else {
                *p++ = ' ';
            }
            continue;
        }
        const char c = *p;
        if (c == ';')
            return;
        if (c == '/' && p + 1 < end) {
            if (p[1] == '/')
                return;
            if (p[1] == '*') {
                p[0] = p[1] = ' ';
                p += 2;
                inComment = true;
                continue;
            }
        }
        // An apostrophe right after a word is the alternate register set (af'), not a quote.
        const bool quote = c == '"' || (c == '\'' && !(p > lineStart && isWordChar(p[-1])));
        if (quote) {
            ++p;
            while (p < end && *p != c) {
                if (c == '"' && *p == '\\' && p + 1 < end)
                    ++p;
                ++p;
            }
            if (p < end)
                ++p;
            continue;
        }
        ++p;
    }
}

} // namespace

void prepareSource(SourceFile& file)
{
    std::string& text = file.text;
    file.lines.clear();
    file.lines.reserve(text.size() / 24 + 1);
    char* const base = text.data();
    const std::size_t size = text.size();
    std::size_t start = 0;
    std::int32_t number = 1;
    bool inComment = false;
    while (start < size) {
        std::size_t end = start;
        while (end < size && base[end] != '\n' && base[end] != '\r')
            ++end;
        char* lineStart = base + start;
        char* lineEnd = base + end;
        // The editor stores its foldable sections as these prefixes in front of lines; the line itself
        // follows them, so that a source saved with its sections assembles as it reads on screen.
        if (!inComment && isSectionMarker(std::string_view(lineStart, end - start)))
            lineStart += kSectionMarkerLength;
        blankComments(lineStart, lineEnd, inComment);
        file.lines.push_back({std::string_view(lineStart, static_cast<std::size_t>(lineEnd - lineStart)), number++});
        if (end < size && base[end] == '\r' && end + 1 < size && base[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
}

std::string folderOf(std::string_view path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string_view::npos)
        return {};
    return std::string(path.substr(0, slash + 1));
}

} // namespace kavro::assembler
