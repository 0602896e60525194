// The documents of the main window: pages and their controls, the current control, open, save, close,
// recent and dropped files, the read-only switch and the status of the current control.
#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QVBoxLayout>
#include <filesystem>

#include "app/file_names.h"
#include "app/main_window.h"
#include "app/page_control.h"
#include "app/z80_keywords.h"
#include "editor/model/line_store.h"
#include "editor/model/range.h"
#include "editor/view/didari_revo.h"
#include "platform/errors.h"
#include "platform/profile_file.h"
#include "tools/debug_window.h"

namespace {

const QString kAsmFilter = QStringLiteral("Z80 Assembler (*.asm)|*.asm");
const QString kOpenFilter = QStringLiteral(
    "Z80 Assembler (*.asm)|*.asm|Z80 Assembler (*.a80)|*.a80|Text files (*.txt)|*.txt|All files (*.*)|*.*");

// Writes a document to its file. A failure is shown to the user, who would otherwise believe the work
// saved, and goes to the log like any other error; the document then stays modified and its old file whole.
bool SaveDocument(TFormMain& form, TLXSynMemoStrings& lines, const std::string& fileName)
{
    try {
        lines.SaveToFile(fileName);
        return true;
    } catch (const std::exception& e) {
        // The message holds the file's name and the system's reason, both in the local 8-bit encoding.
        const std::string message = e.what();
        form.EventsException(message);
        form.Dialogs.ShowMessage(&form, NativeToQString(message));
        return false;
    }
}

} // namespace

// ---- Pages --------------------------------------------------------------------------------------

void TFormMain::NewPage()
{
    auto* sheet = new QWidget;
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    Pages->addTab(sheet, QString());

    auto* memo = new TRIDidariRevo(sheet);
    layout->addWidget(memo);
    memo->setFont(FFontDialogFont);
    memo->SetColor(FColorDialogColor);
    // The control names its file on the tab of its own page.
    memo->OnTabCaption = [this, sheet](TLXCustomSyntaxMemo*, const QString& caption) {
        const int index = Pages->indexOf(sheet);
        if (index >= 0)
            Pages->setTabText(index, caption);
    };
    memo->SetOptions(smoShowFileNameInTabSheet | smoShowFileNameInFormCaption | smoAutoGutterWidth);
    ApplySectionsOption(memo);
    memo->OnWordInfo = [this](TLXCustomSyntaxMemo*, int, int, int, int, bool) { MemoWordInfo(); };
    memo->OnChange = [this](TLXCustomSyntaxMemo* sender, TChangedItems items) { MemoChange(sender, items); };
    memo->OnLog = [this](QObject*, const std::string& text) { MemoLog(text); };
    memo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(memo, &QWidget::customContextMenuRequested, this,
            [this, memo](const QPoint& pos) { PopupPages->popup(memo->mapToGlobal(pos)); });
    ApplyZ80Profile(*memo->SyntaxAttributes(), *FKeywords);

    FMemos.push_back(memo);
    Pages->setCurrentWidget(sheet);
    SetActiveMemo(memo);
}

void TFormMain::SetActiveMemo(TRIDidariRevo* memo)
{
    FActiveMemo = memo;
    if (memo == nullptr)
        return;
    MemoChange(memo, ciAll);
    memo->setFocus();
}

void TFormMain::SelectMemo(int index)
{
    SetActiveMemo(index >= 0 && index < static_cast<int>(FMemos.size()) ? MemoAt(index) : nullptr);
}

TRIDidariRevo* TFormMain::MemoAt(int index) const { return FMemos[static_cast<std::size_t>(index)]; }

void TFormMain::PageShow(int index) { SelectMemo(index); }

// ---- Open and save ------------------------------------------------------------------------------

void TFormMain::EnterProjectsFolder()
{
    std::filesystem::create_directories(FProjectsFolder);
    std::filesystem::current_path(FProjectsFolder);
    FOpenDialogFolder = QDir::currentPath();
}

bool TFormMain::OpenFile(const std::string& fileName)
{
    EnterProjectsFolder();
    std::string name = fileName;
    if (name.empty()) {
        name = Dialogs.OpenFile(this, FOpenDialogFolder, kOpenFilter, QStringLiteral(".pas"));
        if (name.empty())
            return false;
    }
    for (std::size_t i = 0; i < FMemos.size(); ++i) {
        if (FMemos[i]->Lines()->FileName() == name) {
            Pages->setCurrentIndex(static_cast<int>(i));
            SetActiveMemo(FMemos[i]);
            return true;
        }
    }
    NewPage();
    LoadIntoPage(FActiveMemo, name);
    SelectMemo(static_cast<int>(FMemos.size()) - 1);
    AddRecent(name);
    return true;
}

bool TFormMain::SaveFile()
{
    if (FActiveMemo == nullptr)
        return false;
    TLXSynMemoStrings* lines = FActiveMemo->Lines();
    // An untitled document is written under its untitled name into the current folder, but never over a
    // file that is already there: then the user chooses the name.
    const std::string& name = lines->FileName();
    const bool untitled = name.find('/') == std::string::npos;
    if (lines->IsNew() || (untitled && std::filesystem::exists(name)))
        return SaveFileAs();
    // Once written, the file is the page's own: it carries the file's full name from then on, so that
    // the next save goes over it without asking, wherever the current folder has moved meanwhile.
    return SaveDocument(*this, *lines, untitled ? std::filesystem::absolute(name).string() : name);
}

void TFormMain::LoadIntoPage(TRIDidariRevo* memo, const std::string& fileName)
{
    TLXSynMemoStrings* lines = memo->Lines();
    lines->LoadFromFile(fileName);
    if (lines->Count() > 0 && !lines->Get(lines->Count() - 1).empty()) {
        lines->Add("");
        // Not an edit of the user's: the document stays as loaded.
        lines->SetModified(false);
    }
    ApplySectionsOption(memo);
}

bool TFormMain::SaveFileAs()
{
    if (FActiveMemo == nullptr)
        return false;
    const std::string name = Dialogs.SaveFile(this, FActiveMemo->Lines()->FileName(), kAsmFilter, QString());
    if (name.empty())
        return false;
    return SaveDocument(*this, *FActiveMemo->Lines(), name);
}

bool TFormMain::SaveAll()
{
    for (int i = static_cast<int>(FMemos.size()) - 1; i >= 0; --i) {
        Pages->setCurrentIndex(i);
        SetActiveMemo(FMemos[static_cast<std::size_t>(i)]);
        if (!SaveFile())
            return false;
    }
    return true;
}

// ---- Sections in files --------------------------------------------------------------------------

namespace {

const char* const kOptionsSection = "Editor";
const char* const kSaveSectionsKey = "SaveSections";

} // namespace

void TFormMain::LoadSectionsOption()
{
    const TProfileFile options(RecentsFileName());
    SaveSectionsInFiles1->setChecked(options.ReadInteger(kOptionsSection, kSaveSectionsKey, 0) != 0);
}

void TFormMain::SaveSectionsInFiles1Click()
{
    for (TRIDidariRevo* memo : FMemos)
        ApplySectionsOption(memo);
    // The choice is the user's own, so it goes beside the recent list, not into the program's settings.
    std::error_code ignored;
    std::filesystem::create_directories(FRecentsFolder, ignored);
    TProfileFile options(RecentsFileName());
    options.WriteInteger(kOptionsSection, kSaveSectionsKey, SaveSectionsInFiles1->isChecked() ? 1 : 0);
}

void TFormMain::ApplySectionsOption(TRIDidariRevo* memo)
{
    // A file that held markers keeps them whatever the switch says: saving must not lose its sections.
    const bool write = SaveSectionsInFiles1->isChecked() || memo->Lines()->LoadedWithMarkers();
    const TLXSynMemoOptions options = memo->Options();
    memo->SetOptions(write ? (options | smoWriteMarkersOnSave)
                           : static_cast<TLXSynMemoOptions>(options & ~smoWriteMarkersOnSave));
}

// ---- Closing ------------------------------------------------------------------------------------

bool TFormMain::SaveOrDiscardActive()
{
    if (!FActiveMemo->Lines()->Modified())
        return true;
    const QString question = QStringLiteral("Сохранить изменения в ") +
        NativeToQString(FActiveMemo->Lines()->FileName()) + QStringLiteral(" ?");
    switch (Dialogs.AskYesNoCancel(this, question)) {
    case QMessageBox::Yes: return SaveFile();
    case QMessageBox::No: return true;
    default: return false;
    }
}

bool TFormMain::ClosePage()
{
    if (FActiveMemo == nullptr || !SaveOrDiscardActive())
        return false;
    const auto it = std::find(FMemos.begin(), FMemos.end(), FActiveMemo);
    const int index = static_cast<int>(it - FMemos.begin());
    QWidget* sheet = Pages->widget(index);
    FMemos.erase(it);
    SetActiveMemo(nullptr);
    // Removing the page shows its neighbour, whose control becomes current.
    Pages->removeTab(index);
    delete sheet;
    return true;
}

// Closing everything leaves the documents as they are and always succeeds.
bool TFormMain::CloseAll() { return true; }

bool TFormMain::AskToSaveModifiedPages()
{
    for (std::size_t i = 0; i < FMemos.size(); ++i) {
        if (!FMemos[i]->Lines()->Modified())
            continue;
        Pages->setCurrentIndex(static_cast<int>(i));
        SetActiveMemo(FMemos[i]);
        // A save that fails keeps the window open; the error goes to the log like any other.
        try {
            if (!SaveOrDiscardActive())
                return false;
        } catch (const std::exception& e) {
            EventsException(e.what());
            return false;
        }
    }
    return true;
}

// ---- Recent and dropped files -------------------------------------------------------------------

void TFormMain::ActRecentExecute(int index)
{
    const QString caption = FRecentActions[static_cast<std::size_t>(index - 1)]->text();
    if (!caption.isEmpty())
        OpenFile(QStringToNative(caption));
}

void TFormMain::dragEnterEvent(QDragEnterEvent* event)
{
    if (acceptDrops() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TFormMain::dropEvent(QDropEvent* event)
{
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls())
        files << (url.isLocalFile() ? url.toLocalFile() : QString());
    event->acceptProposedAction();
    DropFiles(files);
}

void TFormMain::DropFiles(const QStringList& files)
{
    // Only the first file of a drop, and only with one of the two extensions exactly as written.
    if (files.isEmpty() || files.front().isEmpty())
        return;
    const std::string name = QStringToNative(files.front());
    const std::size_t dot = name.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    if (extension == ".asm")
        OpenFile(name);
    if (extension == ".a80")
        OpenFile(name);
}

// ---- The current control ------------------------------------------------------------------------

void TFormMain::MemoChange(TLXCustomSyntaxMemo* /*sender*/, TChangedItems items)
{
    TRIDidariRevo* memo = FActiveMemo;
    if (memo == nullptr)
        return;
    if (items & ciText) {
        const bool modified = memo->Lines()->Modified();
        StatusPanels[1]->setText(modified ? QStringLiteral("Modified") : QString());
        const QString name =
            NativeToQString(ExtractFileName(memo->Lines()->FileName())).replace(QLatin1Char('&'), QStringLiteral("&&"));
        Pages->setTabText(Pages->currentIndex(), modified ? QLatin1Char('*') + name : name);
    }
    if (items & ciSelection) {
        const TPoint caret = memo->Range()->CaretPos();
        StatusPanels[0]->setText(QStringLiteral("%1:%2").arg(caret.X + 1).arg(caret.Y + 1));
    }
    if (items & ciUndoStack) {
        ActUndo->setEnabled(memo->Range()->CanUndo());
        ActRedo->setEnabled(memo->Range()->CanRedo());
        FormDebug->RefreshUndo();
    }
    if (items & ciOptions) {
        StatusPanels[2]->setText(memo->HasOption(smoOverwrite) ? QStringLiteral("Overwrite")
                                                               : QStringLiteral("Insert"));
        ActReadOnly->setChecked(memo->HasOption(smoReadOnly));
        FormDebug->RefreshOptions();
    }
}

void TFormMain::MemoWordInfo() { PanelWordInfo->hide(); }

bool TFormMain::HasCurrentControl() const { return FActiveMemo != nullptr; }

bool TFormMain::CurrentSelectionEmpty() const
{
    return FActiveMemo == nullptr || FActiveMemo->Range()->SelectionIsEmpty();
}

bool TFormMain::CurrentCanUndo() const { return FActiveMemo != nullptr && FActiveMemo->Range()->CanUndo(); }
bool TFormMain::CurrentCanRedo() const { return FActiveMemo != nullptr && FActiveMemo->Range()->CanRedo(); }

bool TFormMain::AnyPageModified() const
{
    return std::any_of(FMemos.begin(), FMemos.end(), [](const TRIDidariRevo* m) { return m->Lines()->Modified(); });
}

void TFormMain::FocusCurrentControl()
{
    if (FActiveMemo != nullptr)
        FActiveMemo->setFocus();
}

// ---- Commands on the current control ------------------------------------------------------------

void TFormMain::ActFileNewExecute()
{
    NewPage();
    FActiveMemo->Lines()->Add(" ");
}

void TFormMain::ActFileOpenExecute() { OpenFile(std::string()); }
void TFormMain::ActFileSaveExecute() { SaveFile(); }
void TFormMain::ActSaveAllExecute() { SaveAll(); }
void TFormMain::ActFileSaveAsExecute() { SaveFileAs(); }
void TFormMain::ActFileCloseExecute() { ClosePage(); }
void TFormMain::ActClosePageExecute() { ClosePage(); }

void TFormMain::ActReadOnlyExecute()
{
    if (FActiveMemo == nullptr)
        return;
    const TLXSynMemoOptions options = FActiveMemo->Options();
    FActiveMemo->SetOptions(ActReadOnly->isChecked() ? (options | smoReadOnly)
                                                     : static_cast<TLXSynMemoOptions>(options & ~smoReadOnly));
}

void TFormMain::OnActiveRange(void (TLXSynMemoRange::*operation)())
{
    if (FActiveMemo != nullptr)
        (FActiveMemo->Range()->*operation)();
}

void TFormMain::ActUndoExecute() { OnActiveRange(&TLXSynMemoRange::Undo); }
void TFormMain::ActRedoExecute() { OnActiveRange(&TLXSynMemoRange::Redo); }
void TFormMain::ActCopyExecute() { OnActiveRange(&TLXSynMemoRange::CopyToClipboard); }
void TFormMain::ActCutExecute() { OnActiveRange(&TLXSynMemoRange::CutToClipboard); }
void TFormMain::ActPasteExecute() { OnActiveRange(&TLXSynMemoRange::PasteFromClipboard); }
void TFormMain::ActSelAllExecute() { OnActiveRange(&TLXSynMemoRange::SelectAll); }
void TFormMain::ActSelStartExecute() { OnActiveRange(&TLXSynMemoRange::SelectToStart); }
void TFormMain::ActSelEndExecute() { OnActiveRange(&TLXSynMemoRange::SelectLine); }
