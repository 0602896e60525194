// Settings: every key of the two setup.ini files, read once at start and written back by the window.
#include "app/settings.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/ini_file.h"
#include "platform/settings_location.h"
#include "qt/file_names.h"
#include "qt/qt_strings.h"

namespace kavro::app {

namespace {

const char* const kRecentsSection = "Recents";
const char* const kOptionsSection = "Editor";
const char* const kSaveSectionsKey = "SaveSections";
const char* const kCheckAsYouTypeKey = "CheckAsYouType";
const char* const kTabWidthKey = "TabWidth";

// The widths that Setup > Tab width offers; any other value in the file counts as 1.
bool isTabWidth(int width) { return width == 1 || width == 2 || width == 4 || width == 8; }
const char* const kKeepRecoveryKey = "KeepRecoveryFiles";
const char* const kLineNumbersKey = "LineNumbers";
const char* const kWriteListingKey = "WriteListing";

std::string recentKey(std::size_t index) { return "Recent#" + std::to_string(index + 1); }

// Font sizes in setup.ini are points at the 96 dots per inch that pixel sizes assume.
int fontSizeInPoints(const QFont& font)
{
    if (font.pointSize() > 0)
        return font.pointSize();
    return static_cast<int>(std::lround(font.pixelSize() * 72.0 / 96.0));
}

// A fresh account has no configuration folder yet; when it cannot be made, the write that follows says why.
void makeFolder(const std::string& folder)
{
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
}

} // namespace

Settings::Settings(std::string programFolder, std::string userFolder)
    : m_programFolder(std::move(programFolder)), m_userFolder(std::move(userFolder)),
      m_editorFont(QStringLiteral("MS Sans Serif"))
{
    const platform::SettingsLocation location =
        platform::locateSettings(m_programFolder, m_userFolder, platform::homeFolder());
    m_setupFolder = location.setupFolder;
    m_projectsFolder = location.projectsFolder;
    m_editorFont.setPixelSize(11);
}

void Settings::load()
{
    const platform::IniFile user(userFile());
    for (std::size_t n = 0; n < m_recentFiles.size(); ++n)
        m_recentFiles[n] = qt::nativeToQString(user.readString(kRecentsSection, recentKey(n), ""));
    m_saveSectionsInFiles = user.readInteger(kOptionsSection, kSaveSectionsKey, 0) != 0;
    m_checkAsYouType = user.readInteger(kOptionsSection, kCheckAsYouTypeKey, 1) != 0;
    // A width that cannot be read is no reason to stop reading the rest.
    int tabWidth = 1;
    try {
        tabWidth = user.readInteger(kOptionsSection, kTabWidthKey, 1);
    } catch (const std::exception&) {
    }
    m_tabWidth = isTabWidth(tabWidth) ? tabWidth : 1;
    m_keepRecoveryFiles = user.readInteger(kOptionsSection, kKeepRecoveryKey, 1) != 0;
    m_lineNumbers = user.readInteger(kOptionsSection, kLineNumbersKey, 0) != 0;
    m_writeListing = user.readInteger(kOptionsSection, kWriteListingKey, 0) != 0;

    const platform::IniFile setup(setupFile());
    m_otherEmulator.name = setup.readString("OtherEmul", "Name", "");
    m_otherEmulator.program = setup.readString("OtherEmul", "Path", "");
    m_otherEmulator.extension = setup.readString("OtherEmul", "FileEx", ".sna");
    m_messagePaneHeight = std::max(kMinMessagePaneHeight, setup.readInteger("CMD", "Height", 100));
    m_pageColor = platform::stringToColor(setup.readString("PageColor", "Color", "clWindow"));
    // Size is set before Name, and a size that is no size keeps the one before.
    const int fontSize = setup.readInteger("Font", "Size", 10);
    if (fontSize > 0)
        m_editorFont.setPointSize(fontSize);
    m_editorFont.setFamily(qt::cp1251ToQString(setup.readString("Font", "Name", "Courier New")));
    const int height = setup.readInteger("Window", "Height", 500);
    const int width = setup.readInteger("Window", "Width", 700);
    const int top = setup.readInteger("Window", "Top", 50);
    const int left = setup.readInteger("Window", "Left", 100);
    m_windowBounds = {left, top, width, height};
}

void Settings::save() const
{
    // The program folder is never made here: it is the executable's own.
    if (m_setupFolder != m_programFolder)
        makeFolder(m_setupFolder);
    platform::IniFile setup(setupFile());
    setup.writeInteger("CMD", "Height", m_messagePaneHeight);
    setup.writeString("PageColor", "Color", platform::colorToString(m_pageColor));
    setup.writeInteger("Font", "Size", fontSizeInPoints(m_editorFont));
    setup.writeString("Font", "Name", qt::qStringToCp1251(m_editorFont.family()));
    setup.writeInteger("Window", "Height", m_windowBounds.height);
    setup.writeInteger("Window", "Width", m_windowBounds.width);
    setup.writeInteger("Window", "Top", m_windowBounds.top);
    setup.writeInteger("Window", "Left", m_windowBounds.left);
}

void Settings::saveRecentFiles() const
{
    makeFolder(m_userFolder);
    platform::IniFile user(userFile());
    for (std::size_t n = 0; n < m_recentFiles.size(); ++n)
        user.writeString(kRecentsSection, recentKey(n), qt::qStringToNative(m_recentFiles[n]));
}

QFont Settings::shownEditorFont() const
{
    // A family that is not installed would be replaced by whatever the font system matches it with, often
    // a proportional font; a source is better shown in the system's fixed font. The configured name stays
    // in setup.ini until the user picks another font.
    if (QFontDatabase::families().contains(m_editorFont.family(), Qt::CaseInsensitive))
        return m_editorFont;
    QFont shown = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The family that is drawn, and one that the font database counts as fixed-pitch, so that the font
    // dialog, which lists only those, starts at it. Without a desktop that names a fixed font, the font
    // system's "Monospace", else the first fixed-pitch family installed.
    QString family = QFontInfo(shown).family();
    if (!QFontDatabase::isFixedPitch(family))
        family = QFontInfo(QFont(QStringLiteral("Monospace"))).family();
    if (!QFontDatabase::isFixedPitch(family)) {
        const QStringList families = QFontDatabase::families();
        const auto fixed = std::find_if(families.begin(), families.end(),
                                        [](const QString& name) { return QFontDatabase::isFixedPitch(name); });
        if (fixed != families.end())
            family = *fixed;
    }
    shown.setFamily(family);
    if (m_editorFont.pointSize() > 0)
        shown.setPointSize(m_editorFont.pointSize());
    else if (m_editorFont.pixelSize() > 0)
        shown.setPixelSize(m_editorFont.pixelSize());
    shown.setBold(m_editorFont.bold());
    shown.setItalic(m_editorFont.italic());
    return shown;
}

void Settings::saveOtherEmulator(const OtherEmulator& emulator)
{
    // The running window uses what was saved even when the file cannot take it.
    m_otherEmulator = emulator;
    makeFolder(m_setupFolder);
    platform::IniFile setup(setupFile());
    setup.writeString("OtherEmul", "Name", emulator.name);
    setup.writeString("OtherEmul", "Path", emulator.program);
    setup.writeString("OtherEmul", "FileEx", emulator.extension);
}

void Settings::setTabWidth(int width)
{
    if (!isTabWidth(width))
        return;
    m_tabWidth = width;
    writeUserOption(kTabWidthKey, width);
}

void Settings::writeUserOption(const char* key, int value) const
{
    makeFolder(m_userFolder);
    platform::IniFile user(userFile());
    user.writeInteger(kOptionsSection, key, value);
}

void Settings::setSaveSectionsInFiles(bool on)
{
    m_saveSectionsInFiles = on;
    writeUserOption(kSaveSectionsKey, on ? 1 : 0);
}

void Settings::setCheckAsYouType(bool on)
{
    m_checkAsYouType = on;
    writeUserOption(kCheckAsYouTypeKey, on ? 1 : 0);
}

void Settings::setKeepRecoveryFiles(bool on)
{
    m_keepRecoveryFiles = on;
    writeUserOption(kKeepRecoveryKey, on ? 1 : 0);
}

void Settings::setLineNumbers(bool on)
{
    m_lineNumbers = on;
    writeUserOption(kLineNumbersKey, on ? 1 : 0);
}

void Settings::setWriteListing(bool on)
{
    m_writeListing = on;
    writeUserOption(kWriteListingKey, on ? 1 : 0);
}

} // namespace kavro::app
