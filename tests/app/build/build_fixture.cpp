// Helpers of the build tests: a temporary folder, files and executable scripts in it.
#include "app/build/build_fixture.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

TTempFolder::TTempFolder()
{
    // mkdtemp fills the six trailing X's in place through data(), so pattern ends up holding the
    // created folder's name.
    std::string pattern = (fs::temp_directory_path() / "kavro-build-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    FPath = pattern;
}

TTempFolder::~TTempFolder()
{
    // The error_code overload keeps the destructor from throwing when the removal fails.
    std::error_code ignored;
    fs::remove_all(FPath, ignored);
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

void WriteScript(const fs::path& path, const std::string& body)
{
    WriteFile(path, "#!/bin/sh\n" + body);
    // These bits replace the file's previous mode and give the owner execute permission, so the #!
    // line lets the script be started directly.
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}
