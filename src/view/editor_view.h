// The editor control: one document on screen with its caret, scroll bars, repaint scheduling and bookmarks.
#pragma once

#include <QImage>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/document.h"
#include "view/key_codes.h"
#include "view/rect.h"
#include "view/row_painter.h"
#include "view/text_fonts.h"
#include "view/view_geometry.h"

class QPainter;
class QScrollBar;
namespace kavro::document {
class LineTokens;
class LineStore;
class TextCursor;
class SectionTree;
class SyntaxProfile;
} // namespace kavro::document

namespace kavro::view {

class Bookmarks;
class RowPainter;

// What a screen row of the back image needs before it is shown again: nothing; to show whatever it
// shows now, which an earlier row's pixels may already hold (lines moved, the window scrolled, an undo);
// or to be painted, because what it shows has changed.
enum class RowState : std::uint8_t {
    Clean,
    Moved,
    Changed
};

// The visual editor control. It owns a document (Document), is that document's screen, owns the bookmarks,
// maps document lines to screen rows through the visible-line list of the sections, measures text with
// a per-character width table, scrolls, keeps the caret visible and repaints row by row from dirty
// flags: every row is composed in the one-row lineBuffer and copied into the back image that the paint
// event shows.
//
// Coordinates: rows are 0-based screen rows counted from the first text row; lines are 0-based document
// line indexes; columns 0-based character positions; "text pixels" are pixel offsets from the start of a
// line's text before horizontal scrolling.
class EditorView : public QWidget, private document::DocumentObserver {
    Q_OBJECT

public:
    // Sender and the change items of one delivery.
    using ChangeHandler = std::function<void(EditorView* sender, document::Changes items)>;
    // The tab caption that shows the document's file name, while EditorOption::FileNameInTab is set.
    using CaptionHandler = std::function<void(EditorView* sender, const QString& caption)>;
    // Sender, the point (X, Y), the word's token index and screen row, and whether information is shown.
    using WordInfoHandler = std::function<void(EditorView* sender, int x, int y, int wordIndex, int row, bool showing)>;
    // A slot that the host fills and calls to log a text; the control never calls it itself.
    using LogHandler = std::function<void(QObject* sender, const std::string& logStr)>;

    explicit EditorView(QWidget* owner = nullptr);
    ~EditorView() override;

    // ---- The document --------------------------------------------------------------------------

    // The document shown; it works without the control too (see memo_model.h).
    document::Document* document() const { return m_document.get(); }
    document::LineStore* lines() const { return m_document->lines(); }
    document::TextCursor* textCursor() const { return m_document->cursor(); }
    document::SectionTree* sections() const { return m_document->sections(); }
    document::SyntaxProfile* syntaxProfile() const { return m_document->syntaxProfile(); }
    document::EditorOptions options() const { return m_document->options(); }
    void setOptions(document::EditorOptions value) { m_document->setOptions(value); }
    bool hasOption(document::EditorOptions option) const { return m_document->hasOption(option); }
    int mapLine(int value, document::MapDirection direction) const { return m_document->mapLine(value, direction); }
    int lineAtRowOffset(int line, int delta, bool clamp) const
    {
        return m_document->lineAtRowOffset(line, delta, clamp);
    }
    // Every change of the document, delivered as the document reports it.
    ChangeHandler onChange;
    // Given by the host that holds the control on a tab page; without it no tab caption changes.
    CaptionHandler onTabCaption;

    // ---- Owned objects and state ----------------------------------------------------------------

    Bookmarks* bookmarks() const { return m_bookmarks.get(); }
    const QImage& lineBuffer() const { return m_lineBuffer; }
    // Everything painted so far, the size of the control; the paint event shows it.
    const QImage& backImage() const { return m_backImage; }
    int lineHeight() const { return m_lineHeight; }
    // Pixel width of each CP1251 character: 0..255 in the normal style, 256..511 in bold.
    const std::array<std::uint8_t, 512>& charWidths() const { return m_charWidths; }
    const TextFonts& textFonts() const { return m_fonts; }
    int horizontalOffset() const { return m_leftOffset; }
    int firstVisibleLine() const { return m_topLine; }
    QScrollBar* vertScrollBar() const { return m_vertScrollBar; }
    QScrollBar* horzScrollBar() const { return m_horzScrollBar; }
    platform::Color pageColor() const { return m_color; }
    platform::Color selectionColor() const { return m_selColor; }
    // Stored and published only; the text background is Color.
    platform::Color defaultBackground() const { return m_defBackColor; }
    // The text colour of tokens that have no colour of their own.
    platform::Color defaultForeground() const { return m_defForeColor; }
    int gutterWidth() const { return m_gutterWidth; }
    int sectionIndent() const { return m_sectionIndent; }
    // The word framed in word information mode: X is the token index, Y the line; (-1, -1) for none.
    document::TextPos framedToken() const { return m_hoverWord; }
    bool caretShown() const { return m_caretShown; }
    // The caret bar in client coordinates while it is shown.
    QRect caretRect() const { return m_caretRect; }
    const std::vector<RowState>& dirtyRows() const { return m_dirtyRows; }
    bool tabStop() const { return focusPolicy() != Qt::ClickFocus && focusPolicy() != Qt::NoFocus; }

    // A left-button drag is selecting, a middle-button drag scrolling; the Ctrl key held alone shows word
    // information.
    bool selecting() const { return m_selecting; }
    bool panning() const { return m_panning; }
    bool wordInfoMode() const { return m_wordInfoMode; }

    WordInfoHandler onWordInfo;
    LogHandler onLog;
    // Called after each row has been painted, with the row and the line it shows. For tests and
    // diagnostics; nothing in the control depends on it.
    std::function<void(int row, int line)> onRowPainted;

    // ---- Model hooks and caret ------------------------------------------------------------------

    void hideTextCaret() override;
    // Shows the caret at the caret position when the control has the focus, no update is open and the
    // caret line is on screen.
    void showTextCaret();

    // ---- Geometry and text measuring ------------------------------------------------------------

    // Line height and width table from the font, scroll bars docked, dirty flags and line buffer sized.
    void updateMetrics();
    // The control's geometry as it stands: size, scroll bars, font metrics, gutter and sections.
    ViewGeometry viewGeometry() const;
    // Rows of the text area, a partly visible last row included.
    int visibleRowCount() const;
    // The area of a row; row -1 stands for the whole height above the horizontal scroll bar.
    Rect areaRect(int row, RowArea area) const;
    // The 9 x 9 fold box of a section of the given level on a row.
    Rect foldBoxRect(int row, int level) const;
    // Text pixels of a column: characters inside tokens by their own width (bold from the bold half),
    // every other column as wide as a blank.
    int columnToX(int col, std::string_view lineText, const document::LineTokens& tokens) const;
    int lineColumnToX(int col, int line) const;
    // The column whose character covers text pixel x, and its place among the tokens (after the last
    // token for a line that does not exist).
    ColumnHit xToColumn(int x, int line) const;
    // A client point as text pixels and a row (with toLine, the line shown in that row, or -1).
    void pointToTextPos(QPoint p, bool toLine, int& x, int& row) const;
    QPoint textPosToPoint(int x, int row) const;
    LineRow lineToRow(int line) const;
    // Whether the line is shown in a row of the window; row receives that row.
    bool lineOnScreen(int line, int* row = nullptr) const;

    // ---- Scrolling ------------------------------------------------------------------------------

    // Scrolls as little as needed to show the column of the line with marginChars x 10 pixels to spare.
    void scrollIntoView(int col, int line, int marginChars) override;
    // Opens the sections around the line, shows it as the third row and puts the caret on it.
    void goToLine(int col, int line);
    void revealToken(int line, int tokenIndex);
    // Shows the line a build reported, counted from 1, as goToLine does, and selects it; for a line the
    // document does not have, the caret's line is selected from just before the caret.
    void showReportedLine(std::int32_t line);
    // X is the new LeftOffset, Y the new firstVisibleLine; both are clamped to the scroll ranges.
    void scrollTo(document::TextPos p);
    // The new LeftOffset for the horizontal bar, the new firstVisibleLine for the vertical one.
    void scrollAxisTo(ScrollAxis which, int value);
    void updateScrollBars();
    void scrollBarChange(QScrollBar* sender);

    // ---- Repaint scheduling ---------------------------------------------------------------------

    // Marks the rows showing a line, the rows from a line's row down, or every row for painting; they
    // are painted at once unless an update of the document is open.
    void markLineChanged(int line);
    void markLinesShifted(int line);
    void markAllChanged();
    void paintDirtyRows();
    // Composes one row showing the line (which may lie beyond the document) and puts it on screen.
    void paintRow(int row, int line);
    // How the rows look now: the geometry, fonts, colours, scroll position and framed word.
    PaintStyle paintStyle() const;
    // Repaints every row.
    void repaintAll();
    // P.X is the token index, P.Y the line; (-1, -1) removes the frame.
    void setFramedToken(document::TextPos p);

    // ---- Keyboard -------------------------------------------------------------------------------

    // The key map, by virtual-key code and shift state.
    void handleKey(int key, ShiftState shift);
    // Character input of a CP1251 code; Enter (13) copies the indentation of the line above.
    void typeCharacter(unsigned char key);
    // Any key released ends word information mode.
    void endWordInfo(int key, ShiftState shift);
    // The targets of Ctrl+Right and Ctrl+Left.
    bool nextWordPos(int& col, int& line) const;
    bool prevWordPos(int& col, int& line) const;
    // The place of a column among the tokens of its line (after the last token for no line).
    TokenHit tokenIndexAt(int col, int line) const;
    // Whether hints are shown (on in word information mode).
    bool hintsShown() const { return m_showHints; }

    // ---- Mouse ----------------------------------------------------------------------------------

    void mouseDown(Qt::MouseButton button, ShiftState shift, int x, int y);
    void mouseMove(ShiftState shift, int x, int y);
    void mouseUp(Qt::MouseButton button);
    // A double click at a client point; with ctrl the innermost section is selected, else one token.
    void doubleClickAt(QPoint p, bool ctrl);
    // One wheel message: one visible line up (delta > 0) or down; with ctrl four pixels sideways.
    void wheelSteps(int delta, bool ctrl);
    bool tokenAtPoint(int x, int y, int& line, TokenHit& token) const;

    // The look and the word handler, set up by whoever creates the editor.
    void setPageColor(platform::Color value);
    void setDefaultColor(int index, platform::Color value);
    void setDefaultBackground(platform::Color value) { setDefaultColor(0, value); }
    void setDefaultForeground(platform::Color value) { setDefaultColor(1, value); }
    void setGutterWidth(int value);
    void setSelectionColor(platform::Color value);
    void setSectionIndent(int value);
    void setTabStop(bool value);
    // The word handler lives in the syntax attributes; the control only passes it through.
    document::WordClassifier wordClassifier() const;
    void setWordClassifier(document::WordClassifier handler);

protected:
    // Tab, Enter and every other key belong to the editor, never to the focus chain of the window.
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // The screen side of the document.
    void updateFinished(const document::ChangeRecord& record) override;
    void scheduleIdleWork();
    void doIdleSlice();
    // Scroll position to the top left, drag states off, bookmarks cleared.
    void resetView() override;
    void showFileName(document::CaptionPlace where, const std::string& fileName) override;

    void fontChanged();
    void backspace();
    void enterWordInfoMode();
    void dockScrollBars();
    int fontPixelHeight() const;
    int topVisibleIndex() const;
    int vertScrollMax() const;
    int horzScrollMax() const;
    // Moves firstVisibleLine to a line that is shown when edits or folding have left it hidden or past the end.
    bool normalizeTopLine();
    void markRowsFrom(int row, RowState state);
    void markLineRow(int line);
    void markRowsFromLine(int line);
    // The marked rows, moved where their pixels are on screen already and painted otherwise.
    void paintMarkedRows();
    // Rows of the back image whose content is unknown from here on (resized, restyled, skipped).
    void forgetRowKeys();
    // Moves runs of back image rows to the rows marked as moved that are to show what they hold, with
    // their keys.
    void moveRows(const std::vector<std::string>& wanted);
    // Paints on the canvas when one is open on the line buffer, else on a painter of its own.
    void paintRowWith(const RowPainter& painter, QPainter* canvas, int row, int line);
    // The width of the rows that the window shows, up to the vertical scroll bar.
    int rowsWidth() const;
    void flushScreenUpdate();
    void setCaretRect(const QRect& rect);
    void createCaret();
    void destroyCaret();
    void caretBlink();

    std::unique_ptr<document::Document> m_document;
    // Transient input states of the keyboard and mouse handling: a left-button drag selection, a
    // middle-button drag scroll, the Ctrl key held alone, and the grab point of the scroll.
    bool m_selecting = false;
    bool m_panning = false;
    bool m_wordInfoMode = false;
    int m_panStartX = 0;
    int m_panStartRow = 0;
    std::unique_ptr<Bookmarks> m_bookmarks;
    QImage m_lineBuffer;
    QImage m_backImage;
    // Rows were skipped while the control was hidden or resized; the next paint event repaints all.
    bool m_backStale = true;
    // Back image area changed since the last request to show it.
    QRect m_screenUpdate;
    bool m_inPaintEvent = false;
    int m_lineHeight = 0;
    std::array<std::uint8_t, 512> m_charWidths{};
    TextFonts m_fonts;
    int m_leftOffset = 0;
    int m_topLine = 0;
    QScrollBar* m_vertScrollBar = nullptr;
    QScrollBar* m_horzScrollBar = nullptr;
    platform::Color m_color = platform::colors::window;
    platform::Color m_selColor = platform::colors::skyBlue;
    platform::Color m_defBackColor = platform::colors::window;
    platform::Color m_defForeColor = platform::colors::black;
    document::TextPos m_hoverWord{-1, -1};
    bool m_caretShown = false;
    // The caret exists while the control has the focus; it blinks while shown.
    bool m_caretCreated = false;
    bool m_caretBlinkOn = true;
    QRect m_caretRect;
    QTimer m_caretTimer;
    // Work the document leaves to idle time (comment states below the screen), done in short slices
    // once the user pauses.
    QTimer m_idleTimer;
    std::vector<RowState> m_dirtyRows;
    // What each row of the back image shows, as the painter's row key (empty when unknown), and the
    // look that those rows were painted with.
    std::vector<std::string> m_rowKeys;
    PaintStyle m_keyStyle;
    // Scratch of a repaint pass: the line and the wanted key of each row.
    std::vector<int> m_shownLines;
    std::vector<std::string> m_wantedKeys;
    int m_gutterWidth = 32;
    int m_sectionIndent = 16;
    // Font changes are followed only once construction has set the default font.
    bool m_fontHooked = false;
    // The focus went to one of the control's own scroll bars, which hand it straight back.
    bool m_focusOnScrollBar = false;
    bool m_showHints = false;
};

} // namespace kavro::view
