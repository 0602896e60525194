// Profile (INI) files read and written with the private-profile rules that stored setup files rely on.
#include "platform/ini_file.h"

#include <fstream>
#include <iterator>
#include <utility>

#include "platform/cp1251.h"
#include "platform/safe_file_writer.h"
#include "platform/str_to_int.h"

namespace kavro::platform {

namespace {

std::string_view trim(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The name of a "[Name]" line, or false for any other line. A header whose bracket is never closed
// still names a section, so that a damaged header does not merge its keys into the section above.
bool sectionHeader(std::string_view line, std::string_view& name)
{
    line = trim(line);
    if (line.empty() || line.front() != '[')
        return false;
    line.remove_prefix(1);
    name = trim(line.substr(0, line.find(']')));
    return true;
}

// The key and value of a "key=value" line, or false when the line has no '='.
bool keyLine(std::string_view line, std::string_view& key, std::string_view& value)
{
    const auto equals = line.find('=');
    if (equals == std::string_view::npos)
        return false;
    key = trim(line.substr(0, equals));
    value = trim(line.substr(equals + 1));
    return true;
}

struct SectionRange {
    std::size_t header; // index of the "[Name]" line
    std::size_t end;    // one past its last line
};

// The first section of that name; duplicates further down are never seen, so that files written by older setups read the same.
bool findSection(const std::vector<std::string>& lines, std::string_view section, SectionRange& range)
{
    std::string_view name;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!sectionHeader(lines[i], name) || !cp1251::sameText(name, section))
            continue;
        std::size_t end = i + 1;
        while (end < lines.size() && !sectionHeader(lines[end], name))
            ++end;
        range = {i, end};
        return true;
    }
    return false;
}

// The index of the key's line inside the section, or npos.
std::size_t findKey(const std::vector<std::string>& lines, const SectionRange& range, std::string_view key)
{
    std::string_view name, value;
    for (std::size_t i = range.header + 1; i < range.end; ++i)
        if (keyLine(lines[i], name, value) && cp1251::sameText(name, key))
            return i;
    return std::string_view::npos;
}

} // namespace

IniFile::IniFile(std::string fileName) : m_fileName(std::move(fileName)) { }

std::string IniFile::readString(std::string_view section, std::string_view key, std::string_view defaultValue) const
{
    const auto lines = readLines();
    SectionRange range;
    if (findSection(lines, section, range)) {
        const auto index = findKey(lines, range, key);
        if (index != std::string_view::npos) {
            std::string_view name, value;
            keyLine(lines[index], name, value);
            return std::string(value);
        }
    }
    return std::string(defaultValue);
}

int IniFile::readInteger(std::string_view section, std::string_view key, int defaultValue) const
{
    std::int32_t value = defaultValue;
    return tryStrToInt(readString(section, key, ""), value) ? value : defaultValue;
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value)
{
    auto lines = readLines();
    SectionRange range;
    if (!findSection(lines, section, range)) {
        // Built by appending: "[" + a temporary string makes GCC 12 warn of an overlap that cannot happen.
        std::string header(1, '[');
        header.append(section).append(1, ']');
        lines.push_back(std::move(header));
        lines.push_back(std::string(key) + "=" + std::string(value));
    } else if (const auto index = findKey(lines, range, key); index != std::string_view::npos) {
        std::string_view name, oldValue;
        keyLine(lines[index], name, oldValue);
        lines[index] = std::string(name) + "=" + std::string(value);
    } else {
        // After the section's last non-blank line, so that the blank lines that separate it from the
        // next section stay below the new key.
        std::size_t last = range.end - 1;
        while (last > range.header && trim(lines[last]).empty())
            --last;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(last + 1),
                     std::string(key) + "=" + std::string(value));
    }
    writeLines(lines);
}

void IniFile::writeInteger(std::string_view section, std::string_view key, int value)
{
    writeString(section, key, std::to_string(value));
}

std::vector<std::string> IniFile::readLines() const
{
    std::vector<std::string> lines;
    std::ifstream file(m_fileName, std::ios::binary);
    if (!file)
        return lines;
    const std::string content{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::size_t start = 0;
    while (start < content.size()) {
        const auto end = content.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(content.substr(start));
            break;
        }
        lines.push_back(content.substr(start, end - start));
        start = end + (content.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

void IniFile::writeLines(const std::vector<std::string>& lines)
{
    std::string content;
    for (const auto& line : lines) {
        content += line;
        content += "\r\n";
    }
    writeFileSafely(m_fileName, content);
}

} // namespace kavro::platform
