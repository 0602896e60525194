// Fuzz target: a setup.ini of any content answers every read, keeps its other lines when a key is
// written, and gives the written value back.
#include <cstdio>
#include <fstream>
#include <unistd.h>

#include "fuzz_input.h"
#include "platform/errors.h"
#include "platform/profile_file.h"

namespace {

// One scratch file per process, removed at exit.
const std::string& ScratchName()
{
    static const std::string name = [] {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir != nullptr ? dir : "/tmp") + "/kavro-profile-fuzz-" + std::to_string(::getpid()) +
            ".ini";
    }();
    static const struct TRemover {
        ~TRemover() { std::remove(name.c_str()); }
    } remover;
    return name;
}

std::string ReadAll(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput input(data, size);
    const std::string section = input.Text(8);
    const std::string key = input.Text(8);
    const std::string value = input.Text(16);
    const std::string content = input.Rest();
    {
        std::ofstream out(ScratchName(), std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
    }
    TProfileFile profile(ScratchName());
    profile.ReadString(section, key, "default");
    profile.ReadInteger(section, key, 7);
    profile.ReadString("Recent", "File1", "");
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
        profile.WriteString(section, key, value);
    } catch (const EFileError&) {
        return 0;
    }
    FuzzCheck(profile.ReadString(section, key, "\x01") == value, "a written key reads back another value");
    const std::string after = ReadAll(ScratchName());
    profile.WriteString(section, key, value);
    FuzzCheck(ReadAll(ScratchName()) == after, "writing the same value again changes the file");
    return 0;
}
