// Settings: every key of the two setup.ini files, read once at start and written back by the window.
#pragma once

#include <QFont>
#include <QString>
#include <array>
#include <string>

#include "platform/colors.h"

namespace kavro::app {

// The window's place and size on the screen.
struct WindowBounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    friend bool operator==(const WindowBounds&, const WindowBounds&) = default;
};

// The emulator of Run > in Other: its menu caption (CP1251 text), its program and the extension of the
// snapshot it takes, with its dot (both local 8-bit file names).
struct OtherEmulator {
    std::string name;
    std::string program;
    std::string extension;
};

// The program's setup.ini holds the window's bounds, the editor font, the page colour, the message pane's
// height and the other emulator. It lies in the program folder, or with the user when the program folder
// cannot take it. The user's own setup.ini, in the configuration folder, holds the recent-file list, the
// switch that makes pages write their sections into their files and the one that keeps recovery files.
//
// Every value starts as the window looks before setup.ini is read. Reading goes key by key in the order of
// the file's sections and stops at the first value that cannot be read, so the keys after it keep their
// start values. Writing changes only this class's own keys and keeps every other line of the files: the
// window's keys when the window closes, the recent list when it goes, the sections switch and the other
// emulator as soon as the user changes them.
class Settings {
public:
    static constexpr std::size_t kRecentFileCount = 5;
    // The captions of File > Recent Files, newest first; an empty caption is an unused entry.
    using RecentFiles = std::array<QString, kRecentFileCount>;

    // The message pane is never lower than this, whatever setup.ini says.
    static constexpr int kMinMessagePaneHeight = 50;

    // programFolder: the folder of the executable; userFolder: the user's configuration folder. Both end in '/'.
    Settings(std::string programFolder, std::string userFolder);

    // Where the files live: the folder of the program's setup.ini (and of the log), the user's
    // configuration folder, and the folder that File > Open creates and starts in. Folders end in '/',
    // except the projects folder.
    const std::string& setupFolder() const { return m_setupFolder; }
    const std::string& userFolder() const { return m_userFolder; }
    const std::string& projectsFolder() const { return m_projectsFolder; }
    std::string setupFile() const { return m_setupFolder + "setup.ini"; }
    std::string userFile() const { return m_userFolder + "setup.ini"; }

    // Reads both files: first the user's, then the program's. Raises ConversionError for a page colour that
    // is neither a colour name nor a number; the keys read before it keep what was read.
    void load();
    // Writes the window's keys of the program's setup.ini: the pane height, the page colour, the font and
    // the window bounds. Raises FileError when the file cannot be written.
    void save() const;
    // Writes the recent list into the user's setup.ini, every entry, empty ones too.
    void saveRecentFiles() const;

    const WindowBounds& windowBounds() const { return m_windowBounds; }
    void setWindowBounds(const WindowBounds& bounds) { m_windowBounds = bounds; }

    // The font and the background colour that new pages get. editorFont is the font as configured;
    // shownEditorFont the font the pages show: the configured one, or, when its family is not installed,
    // the system's fixed-pitch font at the configured size.
    const QFont& editorFont() const { return m_editorFont; }
    QFont shownEditorFont() const;
    void setEditorFont(const QFont& font) { m_editorFont = font; }
    platform::Color pageColor() const { return m_pageColor; }
    void setPageColor(platform::Color color) { m_pageColor = color; }

    int messagePaneHeight() const { return m_messagePaneHeight; }
    void setMessagePaneHeight(int height) { m_messagePaneHeight = height; }

    // The values read at start or saved since; a save applies at once and writes setup.ini.
    const OtherEmulator& otherEmulator() const { return m_otherEmulator; }
    void saveOtherEmulator(const OtherEmulator& emulator);

    const RecentFiles& recentFiles() const { return m_recentFiles; }
    void setRecentFiles(const RecentFiles& files) { m_recentFiles = files; }

    // The user's choice is written at once, beside the recent list: it is the user's own, not the program's.
    bool saveSectionsInFiles() const { return m_saveSectionsInFiles; }
    void setSaveSectionsInFiles(bool on);
    // Pages are assembled in the background as the user types; on unless the user turned it off.
    bool checkAsYouType() const { return m_checkAsYouType; }
    void setCheckAsYouType(bool on);
    // How the pages draw tabs (1, 2, 4 or 8; 1 draws a tab as a character of its own), the user's choice
    // too. A width that is none of these is ignored.
    int tabWidth() const { return m_tabWidth; }
    void setTabWidth(int width);
    // Setup > Keep recovery files: on unless the user switched it off; kept like the sections switch.
    bool keepRecoveryFiles() const { return m_keepRecoveryFiles; }
    void setKeepRecoveryFiles(bool on);
    // Each line's number in the gutter; off unless the user turned it on.
    bool lineNumbers() const { return m_lineNumbers; }
    void setLineNumbers(bool on);
    // F9 also writes a listing, NAME.lst beside the source; off unless the user turned it on.
    bool writeListing() const { return m_writeListing; }
    void setWriteListing(bool on);

private:
    // The user's own switches are written at once into the user's setup.ini, [Editor].
    void writeUserOption(const char* key, int value) const;

    std::string m_programFolder;
    std::string m_userFolder;
    std::string m_setupFolder;
    std::string m_projectsFolder;

    // Where the window stands until setup.ini says otherwise.
    WindowBounds m_windowBounds{314, 105, 698, 472};
    QFont m_editorFont;
    platform::Color m_pageColor = platform::colors::kWindow;
    int m_messagePaneHeight = 100;
    OtherEmulator m_otherEmulator;
    RecentFiles m_recentFiles;
    bool m_saveSectionsInFiles = false;
    bool m_checkAsYouType = true;
    int m_tabWidth = 1;
    bool m_keepRecoveryFiles = true;
    bool m_lineNumbers = false;
    bool m_writeListing = false;
};

} // namespace kavro::app
