// What Run starts, from the summary of the last build and the files beside the document.
#include "toolchain/core/run_plan.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/str_to_int.h"

namespace kavro::toolchain {

namespace {

// A summary must begin with exactly this text; a line with leading blanks or any other prefix is
// not a summary.
constexpr std::string_view kPrefix = "kavroplus: ";
constexpr std::string_view kWrote = "wrote ";
// After the "; " either this text is the whole rest of the line, giving an empty written list, or
// "wrote " starts the list of files.
constexpr std::string_view kNothing = "nothing written";
// A summary that names a few hundred files; longer lines are cut, which no summary is.
constexpr std::size_t kLongestLine = 64 * 1024;

// "N error" or "N errors" (word without its plural s); the rest of text after it.
bool readCount(std::string_view& text, std::string_view word, int& count)
{
    // The count is the text up to the first blank. For "3 errors, 1 warning" the count is 3, then
    // "error" and its s are taken off, leaving ", 1 warning" for the caller.
    const std::size_t blank = text.find(' ');
    if (blank == std::string_view::npos || !platform::tryStrToInt(text.substr(0, blank), count) || count < 0)
        return false;
    text.remove_prefix(blank + 1);
    if (text.substr(0, word.size()) != word)
        return false;
    text.remove_prefix(word.size());
    // The s is taken off when present, whatever the count.
    if (!text.empty() && text.front() == 's')
        text.remove_prefix(1);
    return true;
}

bool endsWithIgnoringCase(std::string_view name, std::string_view suffix)
{
    // An empty suffix matches nothing, so with an empty extension planRun neither looks for a tape
    // beside the snapshot nor matches written names by suffix.
    if (suffix.empty() || name.size() < suffix.size())
        return false;
    // Compares the last suffix.size() characters after tolower on unsigned char, so "PROG.SNA"
    // ends with ".sna".
    return std::equal(
        suffix.begin(), suffix.end(), name.end() - static_cast<std::ptrdiff_t>(suffix.size()), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
}

bool isFile(const std::string& path)
{
    // The error_code overload gives false for a missing or unreadable path instead of throwing.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

std::string folderOf(const std::string& path)
{
    // The folder keeps its slash so that folder + name needs no separator; a name without a slash
    // gives an empty folder.
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string nameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The plan that starts the emulator on path.
RunPlan runFile(const std::string& path, std::string note)
{
    return RunPlan{folderOf(path), nameOf(path), std::move(note)};
}

std::string listed(const std::vector<std::string>& names)
{
    std::string out;
    // "a", "b", "c" become "a, b and c"; one name stays as it is, and none gives an empty string.
    for (std::size_t i = 0; i < names.size(); ++i)
        out += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return out;
}

} // namespace

std::optional<BuildSummary> parseSummary(std::string_view line)
{
    // A trailing '\r' from CRLF output is dropped, so a line passed in directly still matches.
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line.substr(0, kPrefix.size()) != kPrefix)
        return std::nullopt;
    line.remove_prefix(kPrefix.size());
    BuildSummary summary;
    // Each count must be followed by exactly ", " and then "; ", so "kavroplus: 0 errors, 1
    // warning; nothing written" gives 0, 1 and no files.
    if (!readCount(line, "error", summary.errors) || line.substr(0, 2) != ", ")
        return std::nullopt;
    line.remove_prefix(2);
    if (!readCount(line, "warning", summary.warnings) || line.substr(0, 2) != "; ")
        return std::nullopt;
    line.remove_prefix(2);
    if (line == kNothing)
        return summary;
    // "wrote " with nothing after it is refused, so a parsed written list always has at least one
    // entry.
    if (line.substr(0, kWrote.size()) != kWrote || line.size() == kWrote.size())
        return std::nullopt;
    line.remove_prefix(kWrote.size());
    // Splits at each ", "; when none is left, substr with npos takes the rest as the last name.
    // "wrote a.sna, b.tap" gives "a.sna" and "b.tap"; "a, , b" gives an empty entry, which planRun
    // skips.
    for (;;) {
        const std::size_t comma = line.find(", ");
        summary.written.emplace_back(line.substr(0, comma));
        if (comma == std::string_view::npos)
            break;
        line.remove_prefix(comma + 2);
    }
    return summary;
}

std::optional<BuildSummary> SummaryWatcher::add(std::string_view chunk)
{
    std::optional<BuildSummary> found;
    for (const char c : chunk) {
        // A line split between chunks is completed from m_line on a later call; a CRLF pair leaves
        // an empty line, which parseSummary refuses.
        if (c == '\n' || c == '\r') {
            // When one chunk completes several summaries, the last one is returned.
            if (std::optional<BuildSummary> summary = parseSummary(m_line))
                found = std::move(summary);
            m_line.clear();
        } else if (m_line.size() < kLongestLine) {
            m_line += c;
        }
    }
    return found;
}

RunPlan planRun(const std::string& documentFileName, const std::string& snapshot, const std::string& extension,
                const std::optional<BuildSummary>& last, bool tapes)
{
    const std::string documentFolder = folderOf(snapshot);
    const std::string document = nameOf(documentFileName);
    const std::string expected = nameOf(snapshot);
    // No summary since the editor started: the snapshot runs when it exists, otherwise, with
    // tapes, the same name with the extension swapped for ".tap", so "/d/prog.sna" tries
    // "/d/prog.tap".
    if (!last) {
        if (isFile(snapshot))
            return runFile(snapshot, "Run: " + expected);
        if (tapes && endsWithIgnoringCase(expected, extension)) {
            const std::string tape = snapshot.substr(0, snapshot.size() - extension.size()) + ".tap";
            if (isFile(tape))
                return runFile(tape, "Run: " + nameOf(tape));
        }
        return RunPlan{documentFolder,
                       {},
                       "Run: nothing to run: there is no " + expected + " beside " + document +
                           "; build it with F9 first"};
    }
    // After a build with errors the written list is not consulted; only a snapshot left on disk
    // can run.
    if (last->errors > 0) {
        if (isFile(snapshot))
            return runFile(snapshot,
                           "Run: " + expected + ", from an earlier build: the last build of " + document +
                               " had errors and wrote nothing");
        return RunPlan{documentFolder,
                       {},
                       "Run: nothing to run: the last build of " + document +
                           " had errors and wrote nothing, so there is no " + expected};
    }
    // name.front() needs a non-empty name, which both loops check first; absolute names stay,
    // relative ones join the document's folder.
    const auto inFolder = [&](const std::string& name) { return name.front() == '/' ? name : documentFolder + name; };
    for (const std::string& name : last->written) {
        // The first match wins: with an extension any name ending in it, in any case; without one
        // only the exact expected name.
        if (!name.empty() && (extension.empty() ? name == expected : endsWithIgnoringCase(name, extension)))
            return runFile(inFolder(name), "Run: " + name);
    }
    // A tape is chosen only when no written name matched the emulator's extension.
    if (tapes) {
        for (const std::string& name : last->written) {
            if (!name.empty() && endsWithIgnoringCase(name, ".tap"))
                return runFile(inFolder(name), "Run: " + name + " (the last build wrote a tape and no snapshot)");
        }
    }
    // The note names the missing kind of file: the extension, or the expected name when there is
    // none.
    const std::string what = extension.empty() ? expected : extension;
    if (last->written.empty())
        return RunPlan{documentFolder,
                       {},
                       "Run: nothing to run: the last build of " + document + " wrote nothing, so there is no " +
                           expected};
    return RunPlan{documentFolder,
                   {},
                   "Run: nothing to run: the last build of " + document + " wrote " + listed(last->written) +
                       " and no " + what + " file for the emulator"};
}

} // namespace kavro::toolchain
