// The debug window: the current editor control's undo stack, section tree and options, and the log of
// the program's exceptions that is written to a file at exit.
#include "tools/debug_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <exception>
#include <filesystem>

#include "editor/view/control.h"
#include "editor/view/qt_strings.h"
#include "platform/program_folder.h"
#include "tools/control_access.h"
#include "tools/undo_report.h"

namespace {

const char* const OptionNames[] = {
    "ShowFileNameInTabSheet", "ShowFileNameInFormCaption", "ReadOnly",        "Overwrite",
    "SkipSectionsInfoOnCopy", "SkipSectionsInfoOnPaste",   "AutoGutterWidth", "WriteMarkersOnSave",
    "VSNET_SectionsStyle",
};

QString MultiLine(const std::string& text)
{
    // The section dump ends its lines in CR LF; the memo wants plain line feeds.
    return Cp1251ToQString(text).remove(QLatin1Char('\r'));
}

} // namespace

std::string SystemDateTimeText()
{
    const QLocale locale = QLocale::system();
    // The long time format of some locales names the time zone; the log shows the clock time only.
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    timeFormat.remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b")));
    const QDateTime now = QDateTime::currentDateTime();
    return QStringToCp1251(locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                           locale.toString(now.time(), timeFormat.trimmed()));
}

TFormDebug::TFormDebug(TCurrentControl currentControl, QWidget* owner)
    : QWidget(owner, Qt::Window), Now(SystemDateTimeText), FCurrentControl(std::move(currentControl))
{
    setObjectName(QStringLiteral("FormDebug"));
    setWindowTitle(QStringLiteral("RIDidariRevo RunTime Debug Info"));
    QFont windowFont(QStringLiteral("MS Sans Serif"));
    windowFont.setPixelSize(11);
    setFont(windowFont);
    resize(422, 306);
    CreatePages();
    SetLogFolders(ProgramFolder(), UserConfigFolder());
}

TFormDebug::~TFormDebug()
{
    // Nothing may leave a destructor; a log that cannot be written is simply not written.
    try {
        FormDestroy();
    } catch (const std::exception&) {
    }
}

void TFormDebug::CreatePages()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PageControl = new QTabWidget(this);
    layout->addWidget(PageControl);

    // Undo stack.
    auto* undoPage = new QWidget;
    auto* undoLayout = new QVBoxLayout(undoPage);
    auto* undoBar = new QHBoxLayout;
    CheckUndoList = new QCheckBox(QStringLiteral("Active"), undoPage);
    LabelUndoCount = new QLabel(undoPage);
    LabelUndoSize = new QLabel(undoPage);
    undoBar->addWidget(CheckUndoList);
    undoBar->addWidget(LabelUndoCount, 1);
    undoBar->addWidget(LabelUndoSize, 1);
    undoLayout->addLayout(undoBar);
    ListUndo = new QTreeWidget(undoPage);
    ListUndo->setRootIsDecorated(false);
    ListUndo->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListUndo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Narrow enough that all eight columns fit the window's width.
    ListUndo->header()->setDefaultSectionSize(50);
    ListUndo->setHeaderLabels({QStringLiteral("Depth"), QStringLiteral("Pos"), QStringLiteral("SelStart"),
                               QStringLiteral("SelEnd"), QStringLiteral("Sealing"), QStringLiteral("Text"),
                               QStringLiteral("Sections"), QStringLiteral("SecRefCount")});
    undoLayout->addWidget(ListUndo, 1);
    // The check box starts clear, and what it switches follows it.
    for (QWidget* widget : std::initializer_list<QWidget*>{LabelUndoCount, LabelUndoSize, ListUndo})
        widget->setEnabled(false);
    connect(CheckUndoList, &QCheckBox::clicked, this, &TFormDebug::CheckUndoListClick);
    PageControl->addTab(undoPage, QStringLiteral("Undo stack"));

    // Sections.
    auto* sectionsPage = new QWidget;
    auto* sectionsLayout = new QVBoxLayout(sectionsPage);
    MemoSections = new QPlainTextEdit(QStringLiteral("MemoSections"), sectionsPage);
    BtnSections = new QPushButton(QStringLiteral("Refresh"), sectionsPage);
    sectionsLayout->addWidget(MemoSections, 1);
    sectionsLayout->addWidget(BtnSections, 0, Qt::AlignLeft);
    connect(BtnSections, &QPushButton::clicked, this, &TFormDebug::BtnSectionsClick);
    PageControl->addTab(sectionsPage, QStringLiteral("Sections"));

    // Log. The memo only shows the log, whose lines go to the file as they were logged, so it is read-only.
    auto* logPage = new QWidget;
    auto* logLayout = new QVBoxLayout(logPage);
    auto* logBar = new QHBoxLayout;
    CheckLog = new QCheckBox(QStringLiteral("Active"), logPage);
    CheckSaveLog = new QCheckBox(QStringLiteral("Save on exit"), logPage);
    logBar->addWidget(CheckLog);
    logBar->addWidget(CheckSaveLog);
    logBar->addStretch(1);
    logLayout->addLayout(logBar);
    MemoLog = new QPlainTextEdit(QStringLiteral("MemoLog"), logPage);
    MemoLog->setReadOnly(true);
    MemoLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    logLayout->addWidget(MemoLog, 1);
    PageControl->addTab(logPage, QStringLiteral("Log"));

    // Options.
    ListOptions = new QListWidget;
    ListOptions->setFont(QFont(QStringLiteral("Arial")));
    for (const char* name : OptionNames) {
        auto* item = new QListWidgetItem(QString::fromLatin1(name), ListOptions);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    connect(ListOptions, &QListWidget::itemChanged, this, [this] {
        if (!FRefreshingOptions)
            ListOptionsClickCheck();
    });
    PageControl->addTab(ListOptions, QStringLiteral("Options"));

    CheckUndoList->setObjectName(QStringLiteral("CheckUndoList"));
    LabelUndoCount->setObjectName(QStringLiteral("LabelUndoCount"));
    LabelUndoSize->setObjectName(QStringLiteral("LabelUndoSize"));
    ListUndo->setObjectName(QStringLiteral("ListUndo"));
    MemoSections->setObjectName(QStringLiteral("MemoSections"));
    BtnSections->setObjectName(QStringLiteral("BtnSections"));
    CheckLog->setObjectName(QStringLiteral("CheckLog"));
    CheckSaveLog->setObjectName(QStringLiteral("CheckSaveLog"));
    MemoLog->setObjectName(QStringLiteral("MemoLog"));
    ListOptions->setObjectName(QStringLiteral("ListOptions"));
}

void TFormDebug::SetLogFolders(std::string folder, std::string fallbackFolder)
{
    FLogFolder = std::move(folder);
    FLogFallbackFolder = std::move(fallbackFolder);
}

std::string TFormDebug::LogFileName() const
{
    std::string name = std::filesystem::path(ProgramPath()).stem().string();
    if (name.empty())
        name = "kavro-editor";
    return FLogFolder + name + ".log";
}

void TFormDebug::SwitchLogOn()
{
    CheckLog->setChecked(true);
    CheckSaveLog->setChecked(true);
}

void TFormDebug::AddLog(const std::string& text)
{
    if (!CheckLog->isChecked())
        return;
    const bool first = FLog.LogCount() == 0;
    FLog.Add(text, Now());
    if (first) {
        MemoLog->clear();
        for (const std::string& line : FLog.Lines())
            MemoLog->appendPlainText(Cp1251ToQString(line));
    } else {
        MemoLog->appendPlainText(Cp1251ToQString(FLog.Lines().back()));
    }
}

void TFormDebug::RefreshUndo()
{
    TLXCustomSyntaxMemo* memo = FCurrentControl ? FCurrentControl() : nullptr;
    if (memo == nullptr || !CheckUndoList->isChecked())
        return;
    const TUndoReport report = MakeUndoReport(ReadUndoItems(*memo->Document()));
    ListUndo->setUpdatesEnabled(false);
    ListUndo->clear();
    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<qsizetype>(report.Rows.size()));
    for (const TUndoRow& row : report.Rows) {
        QStringList cells;
        for (const std::string& cell : row)
            cells << Cp1251ToQString(cell);
        rows << new QTreeWidgetItem(cells);
    }
    ListUndo->addTopLevelItems(rows);
    ListUndo->setUpdatesEnabled(true);
    LabelUndoCount->setText(QString::fromStdString(report.CountText));
    LabelUndoSize->setText(QString::fromStdString(report.SizeText));
}

void TFormDebug::CheckUndoListClick()
{
    const bool active = CheckUndoList->isChecked();
    for (QWidget* widget : std::initializer_list<QWidget*>{LabelUndoCount, LabelUndoSize, ListUndo})
        widget->setEnabled(active);
    if (active)
        RefreshUndo();
}

void TFormDebug::BtnSectionsClick()
{
    if (TLXCustomSyntaxMemo* memo = FCurrentControl ? FCurrentControl() : nullptr; memo != nullptr)
        MemoSections->setPlainText(MultiLine(ReadSectionDump(*memo->Document())));
}

void TFormDebug::RefreshOptions()
{
    TLXCustomSyntaxMemo* memo = FCurrentControl ? FCurrentControl() : nullptr;
    if (memo == nullptr)
        return;
    const TLXSynMemoOptions options = ReadOptions(*memo->Document());
    FRefreshingOptions = true;
    for (int i = 0; i < ListOptions->count(); ++i)
        ListOptions->item(i)->setCheckState((options >> i) & 1 ? Qt::Checked : Qt::Unchecked);
    FRefreshingOptions = false;
}

void TFormDebug::ListOptionsClickCheck()
{
    TLXCustomSyntaxMemo* memo = FCurrentControl ? FCurrentControl() : nullptr;
    if (memo == nullptr)
        return;
    TLXSynMemoOptions options = 0;
    for (int i = 0; i < ListOptions->count(); ++i)
        if (ListOptions->item(i)->checkState() == Qt::Checked)
            options |= static_cast<TLXSynMemoOptions>(1U << i);
    WriteOptions(*memo->Document(), options);
}

void TFormDebug::FormDestroy()
{
    if (FDestroyed)
        return;
    FDestroyed = true;
    if (!CheckSaveLog->isChecked())
        return;
    FLog.Finish(Now());
    FLog.Save(LogFileName(), FLogFallbackFolder);
}

void TFormDebug::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    emit Closed();
}
