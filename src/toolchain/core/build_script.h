// comp.bat: the two-line script that a build writes beside the document, and the command that runs it.
#pragma once

#include <string>

namespace kavro::toolchain {

// The build script of one document. The persistent shell sources it, so that its "cd" stays in force
// after the build as a console's would. Every path is single-quoted: a file or folder name with blanks,
// quotes, ';', '$(...)' or backquotes builds that file and runs nothing else.
class BuildScript {
public:
    // documentFileName: the document as saved; a name without a folder, or with a relative one, lies in
    // currentFolder, the editor's current directory, where it was saved. programFolder holds the
    // assembler (kavro/kavroplus). Both folders end in '/'.
    BuildScript(const std::string& documentFileName, const std::string& programFolder,
                const std::string& currentFolder);

    // The document's folder, absolute and ending in '/'; comp.bat is written there.
    const std::string& folder() const { return m_folder; }
    // The full name of comp.bat.
    std::string fileName() const { return m_folder + "comp.bat"; }
    // The file's bytes: the "cd" into the folder, then the assembler called on the bare document name;
    // each line ends in LF.
    std::string text() const;
    // What the shell is given: the sourcing of comp.bat, ended by LF.
    std::string command() const;

    // The assembler also writes a listing, NAME.lst beside the document (NAME without its extension).
    void setListing(bool on) { m_listing = on; }
    std::string listingName() const;

    // Creates or overwrites comp.bat; raises FileError when it cannot be written.
    void write() const;

private:
    std::string m_folder;
    std::string m_documentName;
    std::string m_programFolder;
    bool m_listing = false;
};

} // namespace kavro::toolchain
