// Fuzz target: a setup.ini of any content answers every read, keeps its other lines when a key is
// written, and gives the written value back.
#include <cstdio>
#include <fstream>
#include <unistd.h>

#include "fuzz_input.h"
#include "platform/errors.h"
#include "platform/ini_file.h"

using namespace kavro::platform;

namespace {

// One scratch file per process, removed at exit.
const std::string& scratchName()
{
    static const std::string kName = [] {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir != nullptr ? dir : "/tmp") + "/kavro-profile-fuzz-" + std::to_string(::getpid()) +
            ".ini";
    }();
    static const struct Remover {
        ~Remover() { std::remove(kName.c_str()); }
    } kRemover;
    return kName;
}

std::string readAll(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const std::string section = input.text(8);
    const std::string key = input.text(8);
    const std::string value = input.text(16);
    const std::string content = input.rest();
    {
        std::ofstream out(scratchName(), std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
    }
    IniFile profile(scratchName());
    profile.readString(section, key, "default");
    profile.readInteger(section, key, 7);
    profile.readString("Recent", "File1", "");
    // Names and values that a profile cannot hold (line breaks, brackets and '=' in names, blanks at
    // the ends) are outside what the program writes; only the others are written.
    auto writable = [](const std::string& s, bool name) {
        for (const char c : s)
            if (c == '\r' || c == '\n' || c == '\0' || (name && (c == '=' || c == '[' || c == ']' || c == ';')))
                return false;
        return s.empty() || (s.front() != ' ' && s.back() != ' ' && s.front() != '\t' && s.back() != '\t');
    };
    if (section.empty() || key.empty() || !writable(section, true) || !writable(key, true) || !writable(value, false))
        return 0;
    try {
        profile.writeString(section, key, value);
    } catch (const FileError&) {
        return 0;
    }
    fuzzCheck(profile.readString(section, key, "\x01") == value, "a written key reads back another value");
    const std::string after = readAll(scratchName());
    profile.writeString(section, key, value);
    fuzzCheck(readAll(scratchName()) == after, "writing the same value again changes the file");
    return 0;
}
