// The editor widget: construction, properties, caret and focus, captions, metrics, and the widget's events
// handed to its parts.
#include "view/editor_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>

#include "document/line_store.h"
#include "document/syntax/syntax_profile.h"
#include "document/syntax/tokenizer.h"
#include "document/text_cursor.h"
#include "qt/qt_strings.h"
#include "view/bookmarks.h"
#include "view/system_clipboard.h"

namespace kavro::view {

EditorView::EditorView(QWidget* owner) : QWidget(owner)
{
    // Every pixel comes from the back image, so the toolkit need not erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);

    // The document first, then the bookmarks on it. The line buffer stays empty until the first metrics
    // update gives it a size.
    m_document = std::make_unique<document::Document>();
    m_document->setObserver(this);
    m_document->onChanged = [this](document::Document*, document::Changes items) {
        if (onChange)
            onChange(this, items);
    };
    m_bookmarks = std::make_unique<Bookmarks>(this);
    m_document->lines()->addListener(&m_lineMarks);

    resize(185, 89);
    setCursor(Qt::IBeamCursor);
    // Moves without a button set the cursor of the gutter and of the text.
    setMouseTracking(true);

    // A scroll bar that receives the focus hands it straight back (see eventFilter).
    for (QScrollBar* bar : {m_scroller.vertScrollBar(), m_scroller.horzScrollBar()})
        bar->installEventFilter(this);
    m_scroller.dockScrollBars();

    QFont defaultFont(QStringLiteral("Courier New"));
    defaultFont.setPointSize(10);
    // Where that family is missing, the replacement must still be of fixed pitch.
    defaultFont.setStyleHint(QFont::TypeWriter);
    setFont(defaultFont);
    setTabStop(true);
    // From here on a font change recomputes the metrics; construction itself computes none.
    m_fontHooked = true;

    m_sectionIndent = 16;
    // Copy and paste go through the system clipboard.
    m_document->setClipboard(&SystemClipboard::instance());

    connect(&m_caretTimer, &QTimer::timeout, this, [this] { caretBlink(); });
    m_idleTimer.setSingleShot(true);
    connect(&m_idleTimer, &QTimer::timeout, this, [this] { doIdleSlice(); });
}

void EditorView::scheduleIdleWork()
{
    // Every change restarts the wait, so the work runs while the user pauses, not between keys.
    constexpr int kQuietMs = 25;
    if (lines()->idleWorkPending())
        m_idleTimer.start(kQuietMs);
}

void EditorView::doIdleSlice()
{
    // A slice is short enough that a key pressed meanwhile is not held up noticeably.
    constexpr qint64 kSliceNs = 1'000'000;
    constexpr int kLinesPerStep = 500;
    QElapsedTimer clock;
    clock.start();
    bool more = true;
    while (more && clock.nsecsElapsed() < kSliceNs)
        more = lines()->settleSome(kLinesPerStep);
    if (more)
        m_idleTimer.start(0);
}

EditorView::~EditorView()
{
    // The scroll bars outlive this part of the object; they must not report to it any more.
    for (QScrollBar* bar : {m_scroller.vertScrollBar(), m_scroller.horzScrollBar()}) {
        bar->removeEventFilter(this);
        bar->disconnect(this);
    }
    m_caretTimer.stop();
    m_idleTimer.stop();
    m_bookmarks.reset();
    // The document reports to nothing from here on; it is freed with the control's members.
    m_document->setObserver(nullptr);
    m_document->onChanged = nullptr;
}

// ---- Published properties -----------------------------------------------------------------------

void EditorView::setPageColor(platform::Color value)
{
    if (value == m_color)
        return;
    m_color = value;
    m_rowRepainter.markAllChanged();
}

void EditorView::setLineMarks(std::vector<document::LineMark> marks)
{
    const std::vector<document::LineMark> before = m_lineMarks.marks();
    m_lineMarks.set(std::move(marks));
    // A check that finds what the last one found changes nothing on screen.
    if (m_lineMarks.marks() == before)
        return;
    // The marks are part of the rows' keys: only rows whose marks changed are painted again.
    m_rowRepainter.markAllMoved();
}

void EditorView::setTabWidth(int width)
{
    width = std::clamp(width, 1, 8);
    if (width == m_tabWidth)
        return;
    m_tabWidth = width;
    m_rowRepainter.markAllChanged();
    // The caret stands elsewhere on a line with tabs.
    if (m_caretShown)
        showTextCaret();
}

void EditorView::setDefaultColor(int index, platform::Color value)
{
    if (index == 0)
        m_defBackColor = value;
    else
        m_defForeColor = value;
    m_rowRepainter.markAllChanged();
}

void EditorView::setGutterWidth(int value)
{
    if (value == m_gutterWidth)
        return;
    m_gutterWidth = value;
    m_rowRepainter.markAllChanged();
}

void EditorView::setLineNumbers(bool on)
{
    if (on == m_lineNumbers)
        return;
    m_lineNumbers = on;
    m_rowRepainter.markAllChanged();
    showTextCaret();
}

void EditorView::setSelectionColor(platform::Color value)
{
    if (value == m_selColor)
        return;
    m_selColor = value;
    if (!textCursor()->selectionIsEmpty())
        m_rowRepainter.markAllChanged();
}

void EditorView::setSectionIndent(int value)
{
    m_sectionIndent = value;
    m_rowRepainter.markAllChanged();
}

void EditorView::setTabStop(bool value)
{
    // Without a tab stop the control is still focused by a click.
    setFocusPolicy(value ? Qt::StrongFocus : Qt::ClickFocus);
}

document::WordClassifier EditorView::wordClassifier() const
{
    return syntaxProfile() != nullptr ? syntaxProfile()->onParseWord : document::WordClassifier();
}

void EditorView::setWordClassifier(document::WordClassifier handler)
{
    if (syntaxProfile() != nullptr)
        syntaxProfile()->onParseWord = std::move(handler);
}

// ---- The screen side of the document ------------------------------------------------------------

void EditorView::documentChanged(const document::ChangeRecord& record)
{
    if (record.reset)
        resetView();
    if (record.tabCaption)
        showTabCaption(*record.tabCaption);
    if (record.windowCaption)
        showWindowCaption(*record.windowCaption);
    hideTextCaret();
    if (record.reveal)
        m_scroller.scrollIntoView(record.reveal->column, record.reveal->line, record.reveal->marginChars);
    m_rowRepainter.repaintChanged(record);
    m_scroller.updateScrollBars();
    scheduleIdleWork();
    if (lines()->revision() != m_seenRevision) {
        m_seenRevision = lines()->revision();
        if (onTextEdited)
            onTextEdited(this);
    }
}

void EditorView::resetView()
{
    m_scroller.reset();
    m_mouseInput.reset();
    if (m_bookmarks)
        m_bookmarks->clearBookmarks();
}

void EditorView::showTabCaption(const std::string& fileName)
{
    if (!onTabCaption)
        return;
    const std::size_t slash = fileName.find_last_of('/');
    const std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    // File names are the file system's own; an ampersand in one is text, not a shortcut mark.
    onTabCaption(this,
                 QFile::decodeName(QByteArray::fromStdString(name)).replace(QLatin1Char('&'), QStringLiteral("&&")));
}

QString EditorView::windowCaptionFor(const std::string& fileName)
{
    // The application's title is its "Title" property (the display name would be appended to every
    // window title by some window systems); without one, its name.
    QString title = QCoreApplication::instance() != nullptr ? QCoreApplication::instance()->property("Title").toString()
                                                            : QString();
    if (title.isEmpty())
        title = QCoreApplication::applicationName();
    return title + QLatin1Char('-') + QFile::decodeName(QByteArray::fromStdString(fileName));
}

void EditorView::showWindowCaption(const std::string& fileName)
{
    if (onWindowCaption) {
        onWindowCaption(this, windowCaptionFor(fileName));
        return;
    }
    QWidget* form = window();
    if (form == this)
        return;
    form->setWindowTitle(windowCaptionFor(fileName));
}

void EditorView::showReportedLine(std::int32_t line)
{
    revealToken(line, 1);
    // The lowest number names no line at all, and one less would not be a number.
    if (line > std::numeric_limits<std::int32_t>::min())
        goToLine(1, line - 1);
    textCursor()->selectToSameColumnOnNextLine();
}

// ---- Caret --------------------------------------------------------------------------------------

void EditorView::hideTextCaret()
{
    if (m_caretShown && parentWidget() != nullptr) {
        m_caretShown = false;
        update(m_caretRect);
    }
}

void EditorView::showTextCaret()
{
    if (!m_caretCreated || document()->inTransaction())
        return;
    const document::TextPos caret = textCursor()->caret();
    int row = -1;
    if (!lines()->hasLine(caret.y) || !m_scroller.lineOnScreen(caret.y, &row))
        return;
    const QPoint p = m_scroller.textPosToPoint(lineColumnToX(caret.x, caret.y), row);
    setCaretRect(QRect(p.x(), p.y(), 1, m_lineHeight));
    m_caretShown = true;
    // A caret that has just moved is seen at once, as the blinking restarts with it.
    m_caretBlinkOn = true;
    if (m_caretTimer.isActive())
        m_caretTimer.start();
    update(m_caretRect);
}

void EditorView::setCaretRect(const QRect& rect)
{
    if (rect == m_caretRect)
        return;
    update(m_caretRect);
    m_caretRect = rect;
}

void EditorView::createCaret()
{
    m_caretCreated = true;
    m_caretBlinkOn = true;
    // The flash time is a whole on-off cycle; zero or less means a caret that does not blink.
    const int flash = QApplication::cursorFlashTime();
    if (flash > 0)
        m_caretTimer.start(flash / 2);
}

void EditorView::destroyCaret()
{
    m_caretTimer.stop();
    m_caretCreated = false;
    if (m_caretShown) {
        m_caretShown = false;
        update(m_caretRect);
    }
}

void EditorView::caretBlink()
{
    m_caretBlinkOn = !m_caretBlinkOn;
    if (m_caretShown)
        update(m_caretRect);
}

// ---- Focus --------------------------------------------------------------------------------------

bool EditorView::focusNextPrevChild(bool /*next*/) { return false; }

bool EditorView::event(QEvent* event)
{
    // A Tab that the key handling leaves unaccepted would travel to the parent, which moves the focus
    // on; here it ends in the control whatever its handler does with it.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            key->accept();
            return true;
        }
    }
    if (event->type() == QEvent::ToolTip) {
        // Over the gutter, the messages of the errors and warnings marked on the row's line.
        auto* help = static_cast<QHelpEvent*>(event);
        std::string messages = gutterMessagesAt(help->pos());
        if (messages.empty() && onHoverText && areaRect(-1, RowArea::Text).toQRect().contains(help->pos())) {
            int textX = 0;
            int line = 0;
            m_scroller.pointToTextPos(help->pos(), true, textX, line);
            if (lines()->hasLine(line))
                messages = onHoverText(this, {xToColumn(textX, line).column, line});
        }
        if (messages.empty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), qt::cp1251ToQString(messages), this);
        return true;
    }
    return QWidget::event(event);
}

std::string EditorView::gutterMessagesAt(QPoint p) const
{
    if (m_lineMarks.empty() || !areaRect(-1, RowArea::Gutter).toQRect().contains(p))
        return {};
    int textX = 0;
    int row = 0;
    m_scroller.pointToTextPos(p, false, textX, row);
    const int line = lineAtRowOffset(m_scroller.firstVisibleLine(), row, false);
    return lines()->hasLine(line) ? m_lineMarks.messagesOn(line) : std::string();
}

void EditorView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Back from one of the own scroll bars: the caret never went away.
    if (m_focusOnScrollBar) {
        m_focusOnScrollBar = false;
        if (m_caretCreated)
            return;
    }
    createCaret();
    showTextCaret();
}

void EditorView::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // The toolkit has already made the new widget the focus widget.
    if (m_scroller.isScrollBar(QApplication::focusWidget())) {
        m_focusOnScrollBar = true;
        return;
    }
    hideTextCaret();
    destroyCaret();
}

bool EditorView::eventFilter(QObject* watched, QEvent* event)
{
    if (m_scroller.isScrollBar(watched)) {
        if (event->type() == QEvent::FocusIn) {
            setFocus(Qt::OtherFocusReason);
        } else if (event->type() == QEvent::FocusOut && m_focusOnScrollBar && QApplication::focusWidget() != this) {
            // The focus moved on from the scroll bar to somewhere else: the caret goes too.
            m_focusOnScrollBar = false;
            hideTextCaret();
            destroyCaret();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Widget events ------------------------------------------------------------------------------

void EditorView::paintEvent(QPaintEvent* event)
{
    m_rowRepainter.repaintStaleRows();
    QPainter canvas(this);
    const QRect area = event->rect();
    canvas.drawImage(area, m_rowRepainter.backImage(), area);
    if (caretShown() && m_caretBlinkOn && area.intersects(m_caretRect)) {
        // The caret inverts what lies under it, so that it shows on any background; it stays inside
        // the text area when the view is scrolled sideways.
        canvas.setClipRect(areaRect(-1, RowArea::Text).toQRect());
        canvas.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        canvas.fillRect(m_caretRect, Qt::white);
    }
    m_rowRepainter.shown(area);
}

void EditorView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateMetrics();
    m_scroller.updateScrollBars();
    m_rowRepainter.markStale();
    update();
}

void EditorView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Rows are not painted while the control is hidden.
    m_rowRepainter.markStale();
}

void EditorView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
        if (m_fontHooked)
            fontChanged();
        break;
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        // System colours come from the palette.
        m_rowRepainter.markStale();
        update();
        break;
    default: break;
    }
}

void EditorView::keyPressEvent(QKeyEvent* event)
{
    m_keyMap.keyPressed(*event);
    event->accept();
}

void EditorView::keyReleaseEvent(QKeyEvent* event)
{
    m_keyMap.keyReleased(*event);
    event->accept();
}

void EditorView::mousePressEvent(QMouseEvent* event)
{
    m_mouseInput.press(event->button(), event->buttons(), event->modifiers(), event->position().toPoint());
    QWidget::mousePressEvent(event);
    // The base class ignores the event, which would hand the press on to the parent widgets: the view
    // has dealt with it.
    event->accept();
}

void EditorView::mouseMoveEvent(QMouseEvent* event)
{
    m_mouseInput.move(event->buttons(), event->modifiers(), event->position().toPoint());
    QWidget::mouseMoveEvent(event);
    event->accept();
}

void EditorView::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    m_mouseInput.release();
    event->accept();
}

void EditorView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click only takes the focus here; the base class hands it on as a
    // press, and then comes the double click itself.
    m_mouseInput.takeFocus();
    QWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        m_mouseInput.doubleClick(event->position().toPoint(),
                                 (QGuiApplication::queryKeyboardModifiers() | event->modifiers()) &
                                     Qt::ControlModifier);
    event->accept();
}

void EditorView::wheelEvent(QWheelEvent* event)
{
    QWidget::wheelEvent(event);
    if (m_mouseInput.wheel(event->angleDelta(), event->modifiers()))
        event->accept();
}

void EditorView::fontChanged()
{
    document::Transaction bracket(*document());
    updateMetrics();
    m_rowRepainter.markAllChanged();
}

// ---- Metrics and geometry -----------------------------------------------------------------------

int EditorView::fontPixelHeight() const
{
    const QFont f = font();
    if (f.pixelSize() > 0)
        return f.pixelSize();
    // A point size becomes whole pixels at the screen's logical resolution, rounded to the nearest, so
    // that 10 points at 96 dots per inch give 13 pixels and every style shares that em height.
    return std::max(1, static_cast<int>(std::lround(f.pointSizeF() * logicalDpiY() / 72.0)));
}

void EditorView::updateMetrics()
{
    const int pixelHeight = fontPixelHeight();
    m_fonts.assign(font(), pixelHeight);
    ViewGeometry measured;
    measured.measureFont(m_fonts, pixelHeight);
    m_lineHeight = measured.lineHeight;
    m_charWidths = measured.charWidths;
    m_scroller.dockScrollBars();
    m_rowRepainter.fitToView();
}

ViewGeometry EditorView::viewGeometry() const
{
    ViewGeometry g;
    g.clientWidth = width();
    g.clientHeight = height();
    g.horzBarHeight = m_scroller.horzScrollBar()->height();
    g.vertBarWidth = m_scroller.vertScrollBar()->width();
    g.lineHeight = m_lineHeight;
    g.charWidths = m_charWidths;
    g.gutterWidth = m_gutterWidth;
    if (m_lineNumbers)
        g.showLineNumbers(lines()->lineCount());
    g.sectionIndent = m_sectionIndent;
    g.tabWidth = m_tabWidth;
    g.followSections(*m_document);
    return g;
}

int EditorView::visibleRowCount() const { return viewGeometry().visibleRowCount(); }

Rect EditorView::areaRect(int row, RowArea area) const { return viewGeometry().areaRect(row, area); }

Rect EditorView::foldBoxRect(int row, int level) const { return viewGeometry().foldBoxRect(row, level); }

int EditorView::columnToX(int col, std::string_view lineText, const document::LineTokens& tokens) const
{
    return viewGeometry().columnToX(col, lineText, tokens, *syntaxProfile());
}

int EditorView::lineColumnToX(int col, int line) const
{
    if (!lines()->hasLine(line))
        return 0;
    return columnToX(col, lines()->line(line), lines()->tokens(line));
}

ColumnHit EditorView::xToColumn(int x, int line) const
{
    if (!lines()->hasLine(line))
        return {};
    return viewGeometry().xToColumn(x, lines()->line(line), lines()->tokens(line), *syntaxProfile());
}

// ---- The look of the rows -----------------------------------------------------------------------

PaintStyle EditorView::paintStyle() const
{
    PaintStyle style;
    style.geometry = viewGeometry();
    style.fonts = &m_fonts;
    style.color = m_color;
    style.selColor = m_selColor;
    style.defForeColor = m_defForeColor;
    // System colours are those of the application, as for every other colour the view resolves.
    style.palette = QGuiApplication::palette();
    style.leftOffset = m_scroller.horizontalOffset();
    style.hoverWord = m_hoverWord;
    return style;
}

void EditorView::setFramedToken(document::TextPos p)
{
    document::Transaction bracket(*document());
    if (lines()->hasLine(m_hoverWord.y))
        m_rowRepainter.markLineChanged(m_hoverWord.y);
    m_hoverWord = document::TextPos{-1, -1};
    if (lines()->hasLine(p.y)) {
        m_scroller.revealToken(p.y, p.x);
        m_hoverWord = p;
        m_rowRepainter.markLineChanged(p.y);
    }
}

} // namespace kavro::view
