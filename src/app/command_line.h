// The command line of the editor: files to open, --help and --version.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace kavro::app {

class MainWindow;

enum class CommandLineAction {
    OpenEditor,  // start the editor, opening Files
    ShowHelp,    // print the usage and stop
    ShowVersion, // print the version and stop
    Refuse,      // print Error and the usage hint, and stop with a failure
};

struct CommandLine {
    CommandLineAction action = CommandLineAction::OpenEditor;
    // File names as given, made absolute against the folder the editor was started in: opening a file
    // moves the current folder to the projects folder, and the recent list needs full names.
    std::vector<std::string> files;
    std::string error;
};

// args: the arguments after the program's name, with the toolkit's own options already taken out.
// "--" ends the options, so that a file whose name begins with '-' can still be opened.
CommandLine parseCommandLine(const std::vector<std::string>& args);

// True when the arguments ask only for a printed text (--help, --version), which needs no display.
bool asksForTextOnly(const std::vector<std::string>& args);

std::string usageText();
std::string versionText();

// Opens each file in a page of its own, in order, exactly as File > Open does with a name. A file that does
// not exist or cannot be read is named on errors with the reason, and the others still open; the files
// that could not be opened are then named together in one message box of the window.
void openCommandLineFiles(MainWindow& form, const std::vector<std::string>& files, std::ostream& errors);

} // namespace kavro::app
