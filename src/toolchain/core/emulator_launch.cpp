// The launch of an emulator on the snapshot of the current document.
#include "toolchain/core/emulator_launch.h"

#include <filesystem>
#include <system_error>

namespace kavro::toolchain {

namespace fs = std::filesystem;

namespace {

bool sameFolder(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    // Two spellings of one folder (a link, a doubled slash) must not make the snapshot be copied onto
    // itself and then deleted.
    std::error_code error;
    const bool same = fs::equivalent(a, b, error);
    return !error && same;
}

} // namespace

EmulatorLaunch::EmulatorLaunch(const std::string& documentFileName, const std::string& extension,
                               const std::string& programFolder, const std::string& currentFolder)
    : m_programFolder(programFolder)
{
    const std::size_t slash = documentFileName.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : documentFileName.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? documentFileName : documentFileName.substr(slash + 1);
    // The extension is what follows the name's last dot.
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    m_snapName = name + extension;
    if (folder.empty() || folder.front() != '/')
        folder = currentFolder + folder;
    m_folder = std::move(folder);
    m_snapshot = m_folder + m_snapName;
}

EmulatorLaunch::MoveResult EmulatorLaunch::moveSnapshot() const
{
    if (sameFolder(m_folder, m_programFolder))
        return MoveResult::InPlace;
    const std::string strayFile = stray();
    std::error_code error;
    if (!fs::is_regular_file(strayFile, error))
        return MoveResult::NoStray;
    if (!fs::copy_file(strayFile, m_snapshot, fs::copy_options::overwrite_existing, error) || error)
        return MoveResult::Failed;
    fs::remove(strayFile, error);
    return MoveResult::Moved;
}

} // namespace kavro::toolchain
