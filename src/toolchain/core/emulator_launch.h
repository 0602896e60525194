// The launch of an emulator on the snapshot of the current document.
#pragma once

#include <string>

namespace kavro::toolchain {

// The assembler may leave the snapshot in the program's folder; the launch moves it beside the document
// and starts the emulator in that folder with the bare snapshot name.
class EmulatorLaunch {
public:
    // documentFileName: the document; a name without a folder, or with a relative one, lies in
    // currentFolder. extension: the snapshot's, with its dot; empty removes the extension. Folders end in '/'.
    EmulatorLaunch(const std::string& documentFileName, const std::string& extension, const std::string& programFolder,
                   const std::string& currentFolder);

    // The snapshot beside the document.
    const std::string& snapshot() const { return m_snapshot; }
    // Its name without the folder: the emulator's only argument.
    const std::string& snapName() const { return m_snapName; }
    // The snapshot's folder, where the emulator starts, ending in '/'.
    const std::string& folder() const { return m_folder; }
    // Where the snapshot may have been left: the program's folder.
    std::string stray() const { return m_programFolder + m_snapName; }

    enum class MoveResult {
        InPlace, // the document lies in the program's folder: nothing to move
        Moved,   // the stray snapshot now lies beside the document, over any older one
        NoStray, // none in the program's folder: the one beside the document, if any, is used
        Failed,  // it could not be copied; it stays where it was
    };
    // Moves the stray snapshot beside the document. It leaves the program's folder only once the copy is
    // complete, so a failing copy loses nothing.
    MoveResult moveSnapshot() const;

private:
    std::string m_snapshot;
    std::string m_snapName;
    std::string m_folder;
    std::string m_programFolder;
};

} // namespace kavro::toolchain
