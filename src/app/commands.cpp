// The smaller commands of the main window on the current control: find, go to line, RTF export, syntax
// files, font, page colour and the about message.
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QPalette>

#include "app/file_names.h"
#include "app/find_dialog.h"
#include "app/main_window.h"
#include "app/rtf_writer.h"
#include "editor/model/line_store.h"
#include "editor/model/range.h"
#include "editor/model/syntax_attributes.h"
#include "editor/view/didari_revo.h"
#include "editor/view/qt_colors.h"
#include "editor/view/qt_strings.h"
#include "platform/errors.h"
#include "platform/safe_file_writer.h"
#include "platform/str_to_int.h"

namespace {

const QString kSyntaxFilter = QStringLiteral("Syntax files (*.syn)|*.syn|Text files (*.txt)|*.txt|All files (*.*)|*.*");

TColor FromQColor(const QColor& color)
{
    return static_cast<TColor>(color.red() | (color.green() << 8) | (color.blue() << 16));
}

} // namespace

// ---- Find ---------------------------------------------------------------------------------------

void TFormMain::Find1Click()
{
    // A search starts from the top when the dialog comes up; with the dialog already up, the run goes on.
    const bool alreadyShown = dlgFind1->isVisible();
    dlgFind1->show();
    dlgFind1->raise();
    dlgFind1->activateWindow();
    if (!alreadyShown)
        FSearch.Start();
}

void TFormMain::dlgFind1Find(const QString& text)
{
    if (FActiveMemo == nullptr)
        return;
    const std::string what = QStringToCp1251(text);
    const int offset = FSearch.FindNext(FActiveMemo->Lines()->Text(), what);
    if (offset > 0)
        FActiveMemo->Range()->SelectRange(offset, static_cast<int>(what.size()));
    else
        Dialogs.ShowMessage(this, QStringLiteral("Text ") + text + QStringLiteral(" Not found!"));
}

void TFormMain::dlgFind1Close() { FSearch.Close(); }

// ---- Go to line ---------------------------------------------------------------------------------

void TFormMain::GOTOLINE1Click()
{
    QString value;
    do {
        value = QStringLiteral("0");
        if (!Dialogs.InputQuery(this, QStringLiteral("Kavro_Editor"), QStringLiteral("Pleae input line number"), value))
            value = QStringLiteral("0");
    } while (value.isEmpty());
    const std::string text = value.toStdString();
    int line = 0;
    if (!TryStrToInt(text, line))
        throw EConvertError("'" + text + "' is not a valid integer value");
    if (FActiveMemo == nullptr)
        return;
    FActiveMemo->GotoLine(1, line - 1);
    FActiveMemo->Range()->SelectLine();
}

// ---- Export -------------------------------------------------------------------------------------

void TFormMain::ActExportRTFExecute()
{
    const std::string name = Dialogs.SaveFile(
        this, std::string(), QStringLiteral("Z80 Assembler (*.asm)|*.asm|All files (*.*)|*.*"), QString());
    if (!name.empty())
        ExportRTF(name);
}

void TFormMain::ExportRTF(const std::string& fileName)
{
    if (FActiveMemo == nullptr)
        return;
    const TLXSynMemoStrings& lines = *FActiveMemo->Lines();
    std::vector<std::string> text;
    text.reserve(static_cast<std::size_t>(lines.Count()));
    for (int i = 0; i < lines.Count(); ++i)
        text.emplace_back(lines.Get(i));
    const QFont font = FActiveMemo->font();
    const int points = font.pointSize() > 0 ? font.pointSize() : std::max(1, font.pixelSize() * 72 / 96);
    // System colours become what the palette shows for them.
    const auto resolve = [](TColor color) {
        if (color == clDefault || color == clNone)
            return clBlack;
        return IsSystemColor(color) ? FromQColor(ToQColor(color)) : color;
    };
    WriteFileSafely(
        fileName,
        WriteRtf(text, DocumentRuns(*FActiveMemo->Document()), QStringToCp1251(font.family()), points, resolve));
}

// ---- Syntax files -------------------------------------------------------------------------------

void TFormMain::ActSyntaxExportExecute()
{
    if (FActiveMemo == nullptr)
        return;
    const std::string name = Dialogs.SaveFile(this, std::string(), kSyntaxFilter, QStringLiteral("syn"));
    if (!name.empty())
        FActiveMemo->SyntaxAttributes()->SaveToFile(name);
}

void TFormMain::ActSyntaxImportExecute()
{
    if (FActiveMemo == nullptr)
        return;
    const std::string name = Dialogs.OpenFile(this, FOpenDialogFolder, kSyntaxFilter, QStringLiteral(".syn"));
    if (name.empty())
        return;
    try {
        FActiveMemo->SyntaxAttributes()->LoadFromFile(name);
    } catch (const std::exception& e) {
        Dialogs.ShowMessage(this, Cp1251ToQString(e.what()));
    }
}

// ---- Font, colour, about ------------------------------------------------------------------------

void TFormMain::ActFontExecute()
{
    if (FActiveMemo == nullptr)
        return;
    FFontDialogFont = FActiveMemo->font();
    QFont chosen = FFontDialogFont;
    if (Dialogs.ChooseFont(this, chosen)) {
        FFontDialogFont = chosen;
        FActiveMemo->setFont(chosen);
    }
}

void TFormMain::Pagecolor1Click()
{
    QColor color = ToQColor(FColorDialogColor);
    if (!Dialogs.ChooseColor(this, color))
        return;
    FColorDialogColor = FromQColor(color);
    if (FActiveMemo != nullptr)
        FActiveMemo->SetColor(FColorDialogColor);
}

void TFormMain::Gotomysite1Click()
{
    // Three lines separated by LF CR.
    const QString separator = QStringLiteral("\n\r");
    Dialogs.ShowMessage(this,
                        QStringLiteral("Thanks to the author of the syntax-highlighting editor component.") +
                            separator + QStringLiteral("KAVRO Editor by the KAVRO team, kavro@example.org, 12.2018") +
                            separator + QStringLiteral("https://kavro.example.org"));
}
