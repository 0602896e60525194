// Reading diagnostics out of the build's output.
#include "toolchain/core/diagnostics.h"

#include <filesystem>

namespace kavro::toolchain {

namespace {

struct Kind {
    std::string_view word;
    Severity severity;
};
constexpr Kind kKinds[] = {{"error:", Severity::Error}, {"warning:", Severity::Warning}};

// Line numbers above this are no line of any source file; the number is refused rather than overflowing.
constexpr int kMaxLine = 100'000'000;

} // namespace

std::optional<Diagnostic> parseDiagnostic(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    // The first "): " that a kind word follows ends the NAME(LINE) part; a message may hold anything.
    for (std::size_t close = line.find("): "); close != std::string_view::npos; close = line.find("): ", close + 1)) {
        const std::string_view after = line.substr(close + 3);
        const Kind* kind = nullptr;
        for (const Kind& k : kKinds)
            if (after.substr(0, k.word.size()) == k.word)
                kind = &k;
        if (kind == nullptr)
            continue;
        std::size_t open = close;
        while (open > 0 && line[open - 1] >= '0' && line[open - 1] <= '9')
            --open;
        // The digits must sit right after a '(' that has a name before it; otherwise the next "):
        // " is tried.
        if (open == close || open == 0 || line[open - 1] != '(')
            continue;
        const std::string_view digits = line.substr(open, close - open);
        // Nine digits at most fit an int, so the sum below cannot overflow before the range check.
        if (digits.size() > 9)
            continue;
        int number = 0;
        for (const char c : digits)
            number = number * 10 + (c - '0');
        // "(0)" and numbers above kMaxLine fail here, and the search goes on.
        if (number < 1 || number > kMaxLine)
            continue;
        const std::string_view name = line.substr(0, open - 1);
        if (name.empty())
            continue;
        Diagnostic d;
        d.file.assign(name);
        d.line = number;
        d.severity = kind->severity;
        std::string_view message = after.substr(kind->word.size());
        // Only the one space after the kind word is dropped.
        if (!message.empty() && message.front() == ' ')
            message.remove_prefix(1);
        d.message.assign(message);
        return d;
    }
    return std::nullopt;
}

// textLine counts every LF-ended line from 0, whether it holds a diagnostic or not, so it points
// back into the output. A final LF adds no empty line.
std::vector<Diagnostic> diagnosticsOf(std::string_view text)
{
    std::vector<Diagnostic> found;
    int index = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::string_view line =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (std::optional<Diagnostic> d = parseDiagnostic(line)) {
            d->textLine = index;
            found.push_back(std::move(*d));
        }
        if (end == std::string_view::npos)
            break;
        start = end + 1;
        ++index;
    }
    return found;
}

std::string resolveDiagnosticFile(const std::string& file, const std::string& documentFolder)
{
    std::filesystem::path path(file);
    // "../inc/x.asm" with folder "/work/src/" becomes "/work/inc/x.asm"; an absolute name is only
    // normalized.
    if (path.is_relative())
        path = std::filesystem::path(documentFolder) / path;
    return path.lexically_normal().string();
}

} // namespace kavro::toolchain
