// The launch of an emulator on the snapshot of the current document.
#include "app/build/emulator_launch.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool SameFolder(const std::string& a, const std::string& b)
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

TEmulatorLaunch::TEmulatorLaunch(const std::string& documentFileName, const std::string& extension,
                                 const std::string& programFolder, const std::string& currentFolder)
    : FProgramFolder(programFolder)
{
    const std::size_t slash = documentFileName.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : documentFileName.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? documentFileName : documentFileName.substr(slash + 1);
    // The extension is what follows the name's last dot.
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    FSnapName = name + extension;
    if (folder.empty() || folder.front() != '/')
        folder = currentFolder + folder;
    FFolder = std::move(folder);
    FSnapshot = FFolder + FSnapName;
}

TEmulatorLaunch::TMoveResult TEmulatorLaunch::MoveSnapshot() const
{
    if (SameFolder(FFolder, FProgramFolder))
        return TMoveResult::InPlace;
    const std::string stray = Stray();
    std::error_code error;
    if (!fs::is_regular_file(stray, error))
        return TMoveResult::NoStray;
    if (!fs::copy_file(stray, FSnapshot, fs::copy_options::overwrite_existing, error) || error)
        return TMoveResult::Failed;
    fs::remove(stray, error);
    return TMoveResult::Moved;
}
