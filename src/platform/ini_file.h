// Profile (INI) files: string and integer keys by section, other content kept, lines written with CR LF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kavro::platform {

// A profile file on disk. Every read opens the file afresh and every write rewrites it, so that two
// objects naming the same file see each other's changes, as separate programs would.
class IniFile {
public:
    explicit IniFile(std::string fileName);

    const std::string& fileName() const { return m_fileName; }

    // A missing file, section or key gives the default.
    std::string readString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
    // A value that is not a decimal (or "0x" hexadecimal) integer gives the default.
    int readInteger(std::string_view section, std::string_view key, int defaultValue) const;

    // Creates the file when it does not exist. A new section goes at the end of the file, a new key at
    // the end of its section; every other line is kept. Raises FileError when the file cannot be written.
    void writeString(std::string_view section, std::string_view key, std::string_view value);
    void writeInteger(std::string_view section, std::string_view key, int value);

private:
    std::vector<std::string> readLines() const;
    void writeLines(const std::vector<std::string>& lines);

    std::string m_fileName;
};

} // namespace kavro::platform
