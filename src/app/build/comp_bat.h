// comp.bat: the two-line script that a build writes beside the document, and the command that runs it.
#pragma once

#include <string>

// The build script of one document. The persistent shell sources it, so that its "cd" stays in force
// after the build as a console's would. Every path is single-quoted: a file or folder name with blanks,
// quotes, ';', '$(...)' or backquotes builds that file and runs nothing else.
class TCompBat {
public:
    // documentFileName: the document as saved; a name without a folder, or with a relative one, lies in
    // currentFolder, the editor's current directory, where it was saved. programFolder holds the
    // assembler (kavro/kavroplus). Both folders end in '/'.
    TCompBat(const std::string& documentFileName, const std::string& programFolder, const std::string& currentFolder);

    // The document's folder, absolute and ending in '/'; comp.bat is written there.
    const std::string& Folder() const { return FFolder; }
    // The full name of comp.bat.
    std::string FileName() const { return FFolder + "comp.bat"; }
    // The file's bytes: the "cd" into the folder, then the assembler called on the bare document name;
    // each line ends in LF.
    std::string Text() const;
    // What the shell is given: the sourcing of comp.bat, ended by LF.
    std::string Command() const;

    // Creates or overwrites comp.bat; raises EFileError when it cannot be written.
    void Write() const;

private:
    std::string FFolder;
    std::string FDocumentName;
    std::string FProgramFolder;
};
