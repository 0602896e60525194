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

#include "platform/program_folder.h"
#include "qt/qt_strings.h"
#include "tools/core/control_access.h"
#include "tools/core/undo_report.h"
#include "view/editor_view.h"

namespace kavro::tools {

namespace {

// Order matters: entry i names the check box for bit i of EditorOptions::toInt(), in both
// refreshOptions and applyOptions. The nine names cover bits 0 to 8.
const char* const kOptionNames[] = {
    "ShowFileNameInTabSheet", "ShowFileNameInFormCaption", "ReadOnly",        "Overwrite",
    "SkipSectionsInfoOnCopy", "SkipSectionsInfoOnPaste",   "AutoGutterWidth", "WriteMarkersOnSave",
    "VSNET_SectionsStyle",
};

// Converts from CP1251 first, then strips every '\r', so "a\r\nb" becomes two lines.
QString multiLine(const std::string& text)
{
    // The section dump ends its lines in CR LF; the text box wants plain line feeds.
    return qt::cp1251ToQString(text).remove(QLatin1Char('\r'));
}

} // namespace

// The current date in the system locale's short form and the clock time, returned as CP1251 like
// every other log line.
std::string systemDateTimeText()
{
    const QLocale locale = QLocale::system();
    // The long time format of some locales names the time zone; the log shows the clock time only.
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // Removes each run of 't' (the time-zone token) together with the blanks before it; for
    // example "HH:mm:ss t" becomes "HH:mm:ss".
    timeFormat.remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b")));
    const QDateTime now = QDateTime::currentDateTime();
    // trimmed() drops any blanks the removal leaves at the ends of the format.
    return qt::qStringToCp1251(locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                               locale.toString(now.time(), timeFormat.trimmed()));
}

// clock starts as systemDateTimeText and stamps every log line. The current editor is asked for
// again each time it is needed, so the pages follow whichever editor is current.
DebugWindow::DebugWindow(CurrentEditor currentControl, QWidget* owner)
    : QWidget(owner, Qt::Window), clock(systemDateTimeText), m_currentControl(std::move(currentControl))
{
    setObjectName(QStringLiteral("debugWindow"));
    setWindowTitle(QStringLiteral("RIDidariRevo RunTime Debug Info"));
    QFont windowFont(QStringLiteral("MS Sans Serif"));
    windowFont.setPixelSize(11);
    setFont(windowFont);
    resize(422, 306);
    createPages();
    // logFileName puts the name straight after m_logFolder, so this folder has to end with a
    // separator.
    setLogFolders(platform::programFolder(), platform::userConfigFolder());
}

// finishLog marks itself done, so if it was already called, this call adds no second closing line.
DebugWindow::~DebugWindow()
{
    // Nothing may leave a destructor; a log that cannot be written is simply not written.
    try {
        finishLog();
    } catch (const std::exception&) {
    }
}

void DebugWindow::createPages()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QTabWidget(this);
    layout->addWidget(m_pages);

    // Undo stack.
    auto* undoPage = new QWidget;
    auto* undoLayout = new QVBoxLayout(undoPage);
    auto* undoBar = new QHBoxLayout;
    m_undoListCheck = new QCheckBox(QStringLiteral("Active"), undoPage);
    m_undoCountLabel = new QLabel(undoPage);
    m_undoSizeLabel = new QLabel(undoPage);
    undoBar->addWidget(m_undoListCheck);
    undoBar->addWidget(m_undoCountLabel, 1);
    undoBar->addWidget(m_undoSizeLabel, 1);
    undoLayout->addLayout(undoBar);
    m_undoList = new QTreeWidget(undoPage);
    m_undoList->setRootIsDecorated(false);
    m_undoList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_undoList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Narrow enough that all eight columns fit the window's width.
    m_undoList->header()->setDefaultSectionSize(50);
    m_undoList->setHeaderLabels({QStringLiteral("Depth"), QStringLiteral("Pos"), QStringLiteral("SelStart"),
                                 QStringLiteral("SelEnd"), QStringLiteral("Sealing"), QStringLiteral("Text"),
                                 QStringLiteral("Sections"), QStringLiteral("SecRefCount")});
    undoLayout->addWidget(m_undoList, 1);
    // The check box starts clear, and what it switches follows it.
    for (QWidget* widget : std::initializer_list<QWidget*>{m_undoCountLabel, m_undoSizeLabel, m_undoList})
        widget->setEnabled(false);
    // clicked comes only from the user, so setting the box from code does not refresh the list.
    connect(m_undoListCheck, &QCheckBox::clicked, this, &DebugWindow::setUndoListActive);
    m_pages->addTab(undoPage, QStringLiteral("Undo stack"));

    // Sections.
    auto* sectionsPage = new QWidget;
    auto* sectionsLayout = new QVBoxLayout(sectionsPage);
    // "MemoSections" is only the starting text; the first Refresh replaces it with the dump.
    m_sectionsText = new QPlainTextEdit(QStringLiteral("MemoSections"), sectionsPage);
    m_sectionsButton = new QPushButton(QStringLiteral("Refresh"), sectionsPage);
    sectionsLayout->addWidget(m_sectionsText, 1);
    sectionsLayout->addWidget(m_sectionsButton, 0, Qt::AlignLeft);
    connect(m_sectionsButton, &QPushButton::clicked, this, &DebugWindow::refreshSections);
    m_pages->addTab(sectionsPage, QStringLiteral("Sections"));

    // Log. The text box only shows the log, whose lines go to the file as they were logged, so it is read-only.
    auto* logPage = new QWidget;
    auto* logLayout = new QVBoxLayout(logPage);
    auto* logBar = new QHBoxLayout;
    m_logCheck = new QCheckBox(QStringLiteral("Active"), logPage);
    m_saveLogCheck = new QCheckBox(QStringLiteral("Save on exit"), logPage);
    logBar->addWidget(m_logCheck);
    logBar->addWidget(m_saveLogCheck);
    logBar->addStretch(1);
    logLayout->addLayout(logBar);
    // The starting text matches DebugLog's placeholder line, which appendLog replaces on the first
    // message.
    m_logText = new QPlainTextEdit(QStringLiteral("MemoLog"), logPage);
    m_logText->setReadOnly(true);
    m_logText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    logLayout->addWidget(m_logText, 1);
    m_pages->addTab(logPage, QStringLiteral("Log"));

    // Options.
    m_optionsList = new QListWidget;
    // The options list has no parent until addTab makes it a page.
    m_optionsList->setFont(QFont(QStringLiteral("Arial")));
    for (const char* name : kOptionNames) {
        auto* item = new QListWidgetItem(QString::fromLatin1(name), m_optionsList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // itemChanged also fires for each setCheckState in refreshOptions. The flag stops those calls,
    // which would otherwise write half-refreshed options back to the document.
    connect(m_optionsList, &QListWidget::itemChanged, this, [this] {
        if (!m_refreshingOptions)
            applyOptions();
    });
    m_pages->addTab(m_optionsList, QStringLiteral("Options"));

    m_pages->setObjectName(QStringLiteral("pages"));
    m_undoListCheck->setObjectName(QStringLiteral("undoListCheck"));
    m_undoCountLabel->setObjectName(QStringLiteral("undoCountLabel"));
    m_undoSizeLabel->setObjectName(QStringLiteral("undoSizeLabel"));
    m_undoList->setObjectName(QStringLiteral("undoList"));
    m_sectionsText->setObjectName(QStringLiteral("sectionsText"));
    m_sectionsButton->setObjectName(QStringLiteral("sectionsButton"));
    m_logCheck->setObjectName(QStringLiteral("logCheck"));
    m_saveLogCheck->setObjectName(QStringLiteral("saveLogCheck"));
    m_logText->setObjectName(QStringLiteral("logText"));
    m_optionsList->setObjectName(QStringLiteral("optionsList"));
}

void DebugWindow::setLogFolders(std::string folder, std::string fallbackFolder)
{
    m_logFolder = std::move(folder);
    m_logFallbackFolder = std::move(fallbackFolder);
}

std::string DebugWindow::logFileName() const
{
    // The log is named after the program file's stem: "/opt/kavro/kavro" gives "kavro.log".
    // "kavro-editor" is used when the stem is empty.
    std::string name = std::filesystem::path(platform::programPath()).stem().string();
    if (name.empty())
        name = "kavro-editor";
    return m_logFolder + name + ".log";
}

// Turns on both logging and saving on exit.
void DebugWindow::startLog()
{
    m_logCheck->setChecked(true);
    m_saveLogCheck->setChecked(true);
}

void DebugWindow::appendLog(const std::string& text)
{
    // While Active is clear, messages are dropped and take no number.
    if (!m_logCheck->isChecked())
        return;
    // This is checked before add, because the first message replaces the placeholder with a "Log
    // Begin" line. The text box is then rebuilt from all the lines; after that only the newest
    // line is appended.
    const bool first = m_log.logCount() == 0;
    m_log.add(text, clock());
    if (first) {
        m_logText->clear();
        for (const std::string& line : m_log.lines())
            m_logText->appendPlainText(qt::cp1251ToQString(line));
    } else {
        m_logText->appendPlainText(qt::cp1251ToQString(m_log.lines().back()));
    }
}

void DebugWindow::refreshUndo()
{
    // Nothing changes when there is no current editor or the page is not active.
    view::EditorView* editor = m_currentControl ? m_currentControl() : nullptr;
    if (editor == nullptr || !m_undoListCheck->isChecked())
        return;
    const UndoReport report = makeUndoReport(readUndoItems(*editor->document()));
    // Updates stay off while every row is replaced, so the list repaints once.
    m_undoList->setUpdatesEnabled(false);
    m_undoList->clear();
    // Rows come newest first, and Depth holds the item's index counted from the oldest.
    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<qsizetype>(report.rows.size()));
    for (const UndoRow& row : report.rows) {
        QStringList cells;
        for (const std::string& cell : row)
            cells << qt::cp1251ToQString(cell);
        rows << new QTreeWidgetItem(cells);
    }
    m_undoList->addTopLevelItems(rows);
    m_undoList->setUpdatesEnabled(true);
    m_undoCountLabel->setText(QString::fromStdString(report.countText));
    m_undoSizeLabel->setText(QString::fromStdString(report.sizeText));
}

void DebugWindow::setUndoListActive()
{
    const bool active = m_undoListCheck->isChecked();
    for (QWidget* widget : std::initializer_list<QWidget*>{m_undoCountLabel, m_undoSizeLabel, m_undoList})
        widget->setEnabled(active);
    if (active)
        refreshUndo();
}

void DebugWindow::refreshSections()
{
    // Without a current editor, the old dump stays.
    if (view::EditorView* editor = m_currentControl ? m_currentControl() : nullptr; editor != nullptr)
        m_sectionsText->setPlainText(multiLine(readSectionDump(*editor->document())));
}

void DebugWindow::refreshOptions()
{
    view::EditorView* editor = m_currentControl ? m_currentControl() : nullptr;
    if (editor == nullptr)
        return;
    const document::EditorOptions options = readOptions(*editor->document());
    // The flag is set for the whole loop, so none of its check changes is applied back.
    m_refreshingOptions = true;
    for (int i = 0; i < m_optionsList->count(); ++i)
        m_optionsList->item(i)->setCheckState((options.toInt() >> i) & 1 ? Qt::Checked : Qt::Unchecked);
    m_refreshingOptions = false;
}

void DebugWindow::applyOptions()
{
    view::EditorView* editor = m_currentControl ? m_currentControl() : nullptr;
    if (editor == nullptr)
        return;
    document::EditorOptions options;
    // Only checked items add bits, so a cleared box clears its switch.
    for (int i = 0; i < m_optionsList->count(); ++i)
        if (m_optionsList->item(i)->checkState() == Qt::Checked)
            options |= document::EditorOptions::fromInt(static_cast<std::uint16_t>(1U << i));
    writeOptions(*editor->document(), options);
}

void DebugWindow::finishLog()
{
    // The first call sets the flag before anything else, so any later call returns here, even when
    // nothing was saved.
    if (m_destroyed)
        return;
    m_destroyed = true;
    // With Save on exit clear, no closing line is added and no file is written.
    if (!m_saveLogCheck->isChecked())
        return;
    m_log.finish(clock());
    // The result is ignored; save may write to the fallback folder under the same file name
    // instead.
    m_log.save(logFileName(), m_logFallbackFolder);
}

void DebugWindow::closeEvent(QCloseEvent* event)
{
    // The base handler runs first, then closed is sent on every close event.
    QWidget::closeEvent(event);
    emit closed();
}

} // namespace kavro::tools
