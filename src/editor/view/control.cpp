// The editor control: construction, published properties, caret and focus, captions, widget events.
#include "editor/view/control.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include "editor/model/line_store.h"
#include "editor/model/range.h"
#include "editor/model/syntax_attributes.h"
#include "editor/view/bookmarks.h"
#include "editor/view/qt_clipboard.h"
#include "editor/view/qt_strings.h"
#include "editor/view/steady_scroll_bar.h"

TLXCustomSyntaxMemo::TLXCustomSyntaxMemo(QWidget* owner) : QWidget(owner)
{
    // Every pixel comes from the back image, so the toolkit need not erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);

    // The document first, then the bookmarks on it. The line buffer stays empty until the first metrics
    // update gives it a size.
    FDocument = std::make_unique<TLXSynMemoModel>();
    FDocument->SetScreen(this);
    FDocument->OnChange = [this](TLXSynMemoModel*, TChangedItems items) {
        if (OnChange)
            OnChange(this, items);
    };
    FBookmarks = std::make_unique<TLXBookmarkManager>(this);

    resize(185, 89);
    setCursor(Qt::IBeamCursor);
    // Moves without a button set the cursor of the gutter and of the text.
    setMouseTracking(true);

    FVertScrollBar = new TLXSteadyScrollBar(Qt::Vertical, this);
    FHorzScrollBar = new TLXSteadyScrollBar(Qt::Horizontal, this);
    for (QScrollBar* bar : {FVertScrollBar, FHorzScrollBar}) {
        connect(bar, &QScrollBar::valueChanged, this, [this, bar] { ScrollBarChange(bar); });
        // A scroll bar that receives the focus hands it straight back (see eventFilter).
        bar->installEventFilter(this);
    }
    DockScrollBars();

    QFont defaultFont(QStringLiteral("Courier New"));
    defaultFont.setPointSize(10);
    // Where that family is missing, the replacement must still be of fixed pitch.
    defaultFont.setStyleHint(QFont::TypeWriter);
    setFont(defaultFont);
    SetTabStop(true);
    // From here on a font change recomputes the metrics; construction itself computes none.
    FFontHooked = true;

    FSectionIndent = 16;
    // Copy and paste go through the system clipboard.
    FDocument->SetClipboard(&TLXQtClipboard::Instance());

    connect(&FCaretTimer, &QTimer::timeout, this, [this] { CaretBlink(); });
    FIdleTimer.setSingleShot(true);
    connect(&FIdleTimer, &QTimer::timeout, this, [this] { DoIdleSlice(); });
}

void TLXCustomSyntaxMemo::ScheduleIdleWork()
{
    // Every change restarts the wait, so the work runs while the user pauses, not between keys.
    constexpr int kQuietMs = 25;
    if (Lines()->IdleWorkPending())
        FIdleTimer.start(kQuietMs);
}

void TLXCustomSyntaxMemo::DoIdleSlice()
{
    // A slice is short enough that a key pressed meanwhile is not held up noticeably.
    constexpr qint64 kSliceNs = 1'000'000;
    constexpr int kLinesPerStep = 500;
    QElapsedTimer clock;
    clock.start();
    bool more = true;
    while (more && clock.nsecsElapsed() < kSliceNs)
        more = Lines()->DoIdleWork(kLinesPerStep);
    if (more)
        FIdleTimer.start(0);
}

TLXCustomSyntaxMemo::~TLXCustomSyntaxMemo()
{
    // The scroll bars outlive this part of the object; they must not report to it any more.
    FVertScrollBar->removeEventFilter(this);
    FHorzScrollBar->removeEventFilter(this);
    FVertScrollBar->disconnect(this);
    FHorzScrollBar->disconnect(this);
    FCaretTimer.stop();
    FIdleTimer.stop();
    FDirtyRows.clear();
    FBookmarks.reset();
    FLineBuffer = QImage();
    // The document reports to nothing from here on; it is freed with the control's members.
    FDocument->SetScreen(nullptr);
    FDocument->OnChange = nullptr;
}

// ---- Published properties -----------------------------------------------------------------------

void TLXCustomSyntaxMemo::SetColor(TColor value)
{
    if (value == FColor)
        return;
    FColor = value;
    InvalidateAll();
}

void TLXCustomSyntaxMemo::SetDefColor(int index, TColor value)
{
    if (index == 0)
        FDefBackColor = value;
    else
        FDefForeColor = value;
    InvalidateAll();
}

void TLXCustomSyntaxMemo::SetGutterWidth(int value)
{
    if (value == FGutterWidth)
        return;
    FGutterWidth = value;
    InvalidateAll();
}

void TLXCustomSyntaxMemo::SetSelColor(TColor value)
{
    if (value == FSelColor)
        return;
    FSelColor = value;
    if (!Range()->SelectionIsEmpty())
        InvalidateAll();
}

void TLXCustomSyntaxMemo::SetSectionIndent(int value)
{
    FSectionIndent = value;
    InvalidateAll();
}

void TLXCustomSyntaxMemo::SetTabStop(bool value)
{
    // Without a tab stop the control is still focused by a click.
    setFocusPolicy(value ? Qt::StrongFocus : Qt::ClickFocus);
}

TUserTokenEvent TLXCustomSyntaxMemo::OnParseWord() const
{
    return SyntaxAttributes() != nullptr ? SyntaxAttributes()->OnParseWord : TUserTokenEvent();
}

void TLXCustomSyntaxMemo::SetOnParseWord(TUserTokenEvent handler)
{
    if (SyntaxAttributes() != nullptr)
        SyntaxAttributes()->OnParseWord = std::move(handler);
}

// ---- Model hooks --------------------------------------------------------------------------------

void TLXCustomSyntaxMemo::ResetView()
{
    FLeftOffset = 0;
    FTopLine = 0;
    FSelecting = false;
    FPanning = false;
    if (FBookmarks)
        FBookmarks->ClearBookmarks();
}

void TLXCustomSyntaxMemo::ShowFileName(TLXCaption where, const std::string& fileName)
{
    if (where == TLXCaption::TabSheet) {
        if (!OnTabCaption)
            return;
        const std::size_t slash = fileName.find_last_of('/');
        const std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
        // File names are the file system's own; an ampersand in one is text, not a shortcut mark.
        OnTabCaption(
            this, QFile::decodeName(QByteArray::fromStdString(name)).replace(QLatin1Char('&'), QStringLiteral("&&")));
        return;
    }
    QWidget* form = window();
    if (form == this)
        return;
    // The application's title is its "Title" property (the display name would be appended to every
    // window title by some window systems); without one, its name.
    QString title = QCoreApplication::instance() != nullptr ? QCoreApplication::instance()->property("Title").toString()
                                                            : QString();
    if (title.isEmpty())
        title = QCoreApplication::applicationName();
    form->setWindowTitle(title + QLatin1Char('-') + QFile::decodeName(QByteArray::fromStdString(fileName)));
}

// ---- Caret --------------------------------------------------------------------------------------

void TLXCustomSyntaxMemo::HideTextCaret()
{
    if (FCaretShown && parentWidget() != nullptr) {
        FCaretShown = false;
        update(FCaretRect);
    }
}

void TLXCustomSyntaxMemo::ShowTextCaret()
{
    if (!FCaretCreated || Lines()->Updating())
        return;
    const TPoint caret = Range()->CaretPos();
    int row = -1;
    if (!Lines()->IsValidLine(caret.Y) || !LineOnScreen(caret.Y, &row))
        return;
    const QPoint p = TextPosToPoint(LineColumnToX(caret.X, caret.Y), row);
    SetCaretRect(QRect(p.x(), p.y(), 1, FLineHeight));
    FCaretShown = true;
    // A caret that has just moved is seen at once, as the blinking restarts with it.
    FCaretBlinkOn = true;
    if (FCaretTimer.isActive())
        FCaretTimer.start();
    update(FCaretRect);
}

void TLXCustomSyntaxMemo::SetCaretRect(const QRect& rect)
{
    if (rect == FCaretRect)
        return;
    update(FCaretRect);
    FCaretRect = rect;
}

void TLXCustomSyntaxMemo::CreateCaret()
{
    FCaretCreated = true;
    FCaretBlinkOn = true;
    // The flash time is a whole on-off cycle; zero or less means a caret that does not blink.
    const int flash = QApplication::cursorFlashTime();
    if (flash > 0)
        FCaretTimer.start(flash / 2);
}

void TLXCustomSyntaxMemo::DestroyCaret()
{
    FCaretTimer.stop();
    FCaretCreated = false;
    if (FCaretShown) {
        FCaretShown = false;
        update(FCaretRect);
    }
}

void TLXCustomSyntaxMemo::CaretBlink()
{
    FCaretBlinkOn = !FCaretBlinkOn;
    if (FCaretShown)
        update(FCaretRect);
}

// ---- Focus --------------------------------------------------------------------------------------

bool TLXCustomSyntaxMemo::focusNextPrevChild(bool /*next*/) { return false; }

bool TLXCustomSyntaxMemo::event(QEvent* event)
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
    return QWidget::event(event);
}

void TLXCustomSyntaxMemo::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Back from one of the own scroll bars: the caret never went away.
    if (FFocusOnScrollBar) {
        FFocusOnScrollBar = false;
        if (FCaretCreated)
            return;
    }
    CreateCaret();
    ShowTextCaret();
}

void TLXCustomSyntaxMemo::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // The toolkit has already made the new widget the focus widget.
    QWidget* next = QApplication::focusWidget();
    if (next != nullptr && (next == FVertScrollBar || next == FHorzScrollBar)) {
        FFocusOnScrollBar = true;
        return;
    }
    HideTextCaret();
    DestroyCaret();
}

bool TLXCustomSyntaxMemo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FVertScrollBar || watched == FHorzScrollBar) {
        if (event->type() == QEvent::FocusIn) {
            setFocus(Qt::OtherFocusReason);
        } else if (event->type() == QEvent::FocusOut && FFocusOnScrollBar && QApplication::focusWidget() != this) {
            // The focus moved on from the scroll bar to somewhere else: the caret goes too.
            FFocusOnScrollBar = false;
            HideTextCaret();
            DestroyCaret();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Widget events ------------------------------------------------------------------------------

void TLXCustomSyntaxMemo::paintEvent(QPaintEvent* event)
{
    if (FBackStale && parentWidget() != nullptr && !Lines()->Updating()) {
        FBackStale = false;
        FInPaintEvent = true;
        Paint();
        FInPaintEvent = false;
    }
    QPainter canvas(this);
    const QRect area = event->rect();
    canvas.drawImage(area, FBackImage, area);
    if (FCaretShown && FCaretBlinkOn && area.intersects(FCaretRect)) {
        // The caret inverts what lies under it, so that it shows on any background; it stays inside
        // the text area when the view is scrolled sideways.
        canvas.setClipRect(GetAreaRect(-1, TLXArea::Text).ToQRect());
        canvas.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        canvas.fillRect(FCaretRect, Qt::white);
    }
    if (!FScreenUpdate.isEmpty()) {
        if (!area.contains(FScreenUpdate))
            update(FScreenUpdate);
        FScreenUpdate = QRect();
    }
}

void TLXCustomSyntaxMemo::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (FVertScrollBar == nullptr)
        return;
    UpdateMetrics();
    UpdateScrollBars();
    FBackStale = true;
    update();
}

void TLXCustomSyntaxMemo::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Rows are not painted while the control is hidden.
    FBackStale = true;
}

void TLXCustomSyntaxMemo::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
        if (FFontHooked)
            FontChanged();
        break;
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        // System colours come from the palette.
        FBackStale = true;
        update();
        break;
    default: break;
    }
}

void TLXCustomSyntaxMemo::FontChanged()
{
    const TLXUpdateBracket bracket(Lines());
    UpdateMetrics();
    InvalidateAll();
}

void TLXCustomSyntaxMemo::DockScrollBars()
{
    // The horizontal bar spans the whole width; the vertical one stands above it at the right edge.
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FVertScrollBar);
    FHorzScrollBar->setGeometry(0, height() - extent, width(), extent);
    FVertScrollBar->setGeometry(width() - extent, 0, extent, std::max(height() - extent, 0));
    FHorzScrollBar->show();
    FVertScrollBar->show();
}
