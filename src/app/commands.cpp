// The smaller commands of the main window on the current control: find, go to line, RTF export, syntax
// files, font, page colour and the about message.
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QPalette>

#include "app/core/rtf_writer.h"
#include "app/find_dialog.h"
#include "app/main_window.h"
#include "document/line_store.h"
#include "document/syntax/syntax_profile.h"
#include "document/text_cursor.h"
#include "platform/errors.h"
#include "platform/safe_file_writer.h"
#include "platform/str_to_int.h"
#include "qt/file_names.h"
#include "qt/qt_colors.h"
#include "qt/qt_strings.h"
#include "view/editor_view.h"

namespace kavro::app {

namespace {

// Each entry is a label and its patterns, separated by '|'.
const QString kSyntaxFilter = QStringLiteral("Syntax files (*.syn)|*.syn|Text files (*.txt)|*.txt|All files (*.*)|*.*");

// Packs red into the low byte, then green, then blue. Example: red 0x12, green 0x34, blue 0x56
// give 0x563412.
platform::Color fromQColor(const QColor& color)
{
    return static_cast<platform::Color>(color.red() | (color.green() << 8) | (color.blue() << 16));
}

} // namespace

// ---- Find ---------------------------------------------------------------------------------------

void MainWindow::showFindDialog()
{
    // A search starts from the top when the dialog comes up; with the dialog already up, the run goes on.
    const bool alreadyShown = m_findDialog->isVisible();
    // raise and activateWindow bring forward a dialog that is already open but hidden behind the
    // window.
    m_findDialog->show();
    m_findDialog->raise();
    m_findDialog->activateWindow();
    if (!alreadyShown)
        m_search.start();
}

void MainWindow::findNext(const QString& text)
{
    if (m_currentEditor == nullptr)
        return;
    // The page text is in cp1251, so the search text is converted first; its byte length is then
    // the length of the selection.
    const std::string what = qt::qStringToCp1251(text);
    const int offset = m_search.findNext(m_currentEditor->lines()->text(), what);
    if (offset > 0)
        m_currentEditor->textCursor()->selectRange(offset, static_cast<int>(what.size()));
    else
        dialogs.showMessage(this, QStringLiteral("Text ") + text + QStringLiteral(" Not found!"));
}

void MainWindow::endFind() { m_search.close(); }

// ---- Go to line ---------------------------------------------------------------------------------

void MainWindow::goToLine()
{
    QString value;
    // Cancelling puts "0" back in the field. Only an empty answer that the user accepts asks
    // again.
    do {
        value = QStringLiteral("0");
        if (!dialogs.inputQuery(this, QStringLiteral("Kavro_Editor"), QStringLiteral("Pleae input line number"), value))
            value = QStringLiteral("0");
    } while (value.isEmpty());
    const std::string text = value.toStdString();
    int line = 0;
    // Text that is not a number throws instead of returning quietly; the "0" left by a cancel does
    // parse.
    if (!platform::tryStrToInt(text, line))
        throw platform::ConversionError("'" + text + "' is not a valid integer value");
    if (m_currentEditor == nullptr)
        return;
    // The number typed is one-based, and goToLine takes a zero-based line.
    m_currentEditor->goToLine(1, line - 1);
    m_currentEditor->textCursor()->selectToSameColumnOnNextLine();
}

// ---- Export -------------------------------------------------------------------------------------

void MainWindow::exportRtf()
{
    const std::string name = dialogs.saveFile(
        this, std::string(), QStringLiteral("Z80 Assembler (*.asm)|*.asm|All files (*.*)|*.*"), QString());
    if (!name.empty())
        exportRTF(name);
}

void MainWindow::exportRTF(const std::string& fileName)
{
    if (m_currentEditor == nullptr)
        return;
    const document::LineStore& lines = *m_currentEditor->lines();
    std::vector<std::string> text;
    text.reserve(static_cast<std::size_t>(lines.lineCount()));
    for (int i = 0; i < lines.lineCount(); ++i)
        text.emplace_back(lines.line(i));
    const QFont font = m_currentEditor->font();
    // A font given in pixels is converted at 96 dpi, at least 1 point. Example: 16 px gives 16 *
    // 72 / 96 = 12 points.
    const int points = font.pointSize() > 0 ? font.pointSize() : std::max(1, font.pixelSize() * 72 / 96);
    // System colours become what the palette shows for them.
    const auto resolve = [](platform::Color color) {
        // The default colour and "none" have no RGB value of their own, so they are written as
        // black.
        if (color == platform::colors::defaultColor || color == platform::colors::none)
            return platform::colors::black;
        return platform::isSystemColor(color) ? fromQColor(qt::toQColor(color)) : color;
    };
    // The text, the highlighting runs, the font name in cp1251, the size and the colour resolver
    // are combined into one RTF text, and that text is written in one call.
    platform::writeFileSafely(fileName,
                              writeRtf(text, documentRuns(*m_currentEditor->document()),
                                       qt::qStringToCp1251(font.family()), points, resolve));
}

// ---- Syntax files -------------------------------------------------------------------------------

void MainWindow::exportSyntax()
{
    if (m_currentEditor == nullptr)
        return;
    const std::string name = dialogs.saveFile(this, std::string(), kSyntaxFilter, QStringLiteral("syn"));
    if (!name.empty())
        m_currentEditor->syntaxProfile()->saveToFile(name);
}

void MainWindow::importSyntax()
{
    if (m_currentEditor == nullptr)
        return;
    const std::string name = dialogs.openFile(this, m_openDialogFolder, kSyntaxFilter, QStringLiteral(".syn"));
    if (name.empty())
        return;
    // A profile that fails to load is reported in a message box instead of being passed up; the
    // message text is converted from cp1251.
    try {
        m_currentEditor->syntaxProfile()->loadFromFile(name);
    } catch (const std::exception& e) {
        dialogs.showMessage(this, qt::cp1251ToQString(e.what()));
    }
}

// ---- Font, colour, about ------------------------------------------------------------------------

void MainWindow::chooseFont()
{
    if (m_currentEditor == nullptr)
        return;
    // The settings take the editor's font first, so the dialog opens on what the page shows; only
    // a confirmed choice is stored and applied.
    m_settings.setEditorFont(m_currentEditor->font());
    QFont chosen = m_settings.editorFont();
    if (dialogs.chooseFont(this, chosen)) {
        m_settings.setEditorFont(chosen);
        m_currentEditor->setFont(chosen);
    }
}

void MainWindow::choosePageColor()
{
    QColor color = qt::toQColor(m_settings.pageColor());
    if (!dialogs.chooseColor(this, color))
        return;
    // The colour is stored even with no page open; only the current page is repainted with it.
    m_settings.setPageColor(fromQColor(color));
    if (m_currentEditor != nullptr)
        m_currentEditor->setPageColor(m_settings.pageColor());
}

void MainWindow::showAboutMessage()
{
    // Three lines separated by LF CR.
    const QString separator = QStringLiteral("\n\r");
    dialogs.showMessage(this,
                        QStringLiteral("Thanks to the author of the syntax-highlighting editor component.") +
                            separator + QStringLiteral("KAVRO Editor by the KAVRO team, kavro@example.org, 12.2018") +
                            separator + QStringLiteral("https://kavro.example.org"));
}

} // namespace kavro::app
