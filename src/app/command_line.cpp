// The command line of the editor: files to open, --help and --version.
#include "app/command_line.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <ostream>

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include "app/document_tabs.h"
#include "app/main_window.h"
#include "kavro_version.h"
#include "qt/file_names.h"

namespace kavro::app {

namespace {

const char* const kProgramName = "kavro-editor";

std::string absoluteName(const std::string& name)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(name, error);
    return error ? name : absolute.lexically_normal().string();
}

// Why a file cannot be opened for reading as a document, or nothing when it can.
std::optional<std::string> whyUnreadable(const std::string& name)
{
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::string(std::strerror(errno));
    struct stat info { };
    const bool isFolder = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
    ::close(fd);
    if (isFolder)
        return std::string(std::strerror(EISDIR));
    return std::nullopt;
}

} // namespace

bool asksForTextOnly(const std::vector<std::string>& args)
{
    for (const std::string& arg : args) {
        if (arg == "--")
            return false;
        if (arg == "--help" || arg == "-h" || arg == "--version")
            return true;
    }
    return false;
}

CommandLine parseCommandLine(const std::vector<std::string>& args)
{
    CommandLine result;
    bool optionsEnded = false;
    for (const std::string& arg : args) {
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (arg == "--help" || arg == "-h")) {
            return {CommandLineAction::ShowHelp, {}, {}};
        } else if (!optionsEnded && arg == "--version") {
            return {CommandLineAction::ShowVersion, {}, {}};
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            return {CommandLineAction::Refuse, {}, "unknown option '" + arg + "'"};
        } else if (arg.empty()) {
            return {CommandLineAction::Refuse, {}, "an empty file name"};
        } else {
            result.files.push_back(absoluteName(arg));
        }
    }
    return result;
}

std::string usageText()
{
    return std::string("Usage: ") + kProgramName +
        " [OPTION]... [FILE]...\n"
        "An editor for Z80 assembly source for the ZX Spectrum.\n"
        "Each FILE opens in a page of its own.\n"
        "\n"
        "  -h, --help     show this help and exit\n"
        "      --version  show the version and exit\n"
        "      --         take every argument after it as a file name\n";
}

std::string versionText() { return std::string(kProgramName) + " " + std::string(kVersion) + "\n"; }

void openCommandLineFiles(MainWindow& form, const std::vector<std::string>& files, std::ostream& errors)
{
    // A desktop's "Open with" shows no standard error: the files that cannot be opened are named in one
    // message box too, once the window is up.
    QStringList unopened;
    const auto report = [&](const std::string& name, const std::string& why) {
        errors << kProgramName << ": cannot open '" << name << "': " << why << '\n';
        unopened << QCoreApplication::translate("kavro::app::CommandLine", "Cannot open '%1': %2")
                        .arg(qt::nativeToQString(name), QString::fromLocal8Bit(why));
    };
    for (const std::string& name : files) {
        if (const auto why = whyUnreadable(name)) {
            report(name, *why);
            continue;
        }
        // A file that fails while it loads (it changed meanwhile) leaves its page as File > Open does; the
        // user is told here, and the other files still open.
        try {
            form.documents().openFile(name);
        } catch (const std::exception& e) {
            form.logError(e.what());
            report(name, e.what());
        }
    }
    errors.flush();
    if (unopened.isEmpty())
        return;
    // Without a modal loop: a request to end the program still ends it while the box is up.
    form.dialogs.showNotice(&form, unopened.join(QLatin1Char('\n')));
}

} // namespace kavro::app
