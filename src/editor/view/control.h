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

#include "editor/model/memo_model.h"
#include "editor/view/geometry.h"
#include "editor/view/key_codes.h"
#include "editor/view/painter.h"
#include "editor/view/rect.h"
#include "editor/view/text_fonts.h"

class QPainter;
class QScrollBar;
class TLXBookmarkManager;
class TLXRowPainter;
class TLXSyntaxParser;
class TLXSynMemoStrings;
class TLXSynMemoRange;
class TLXSynMemoSections;
class TLXSyntaxAttributes;

// What a screen row of the back image needs before it is shown again: nothing; to show whatever it
// shows now, which an earlier row's pixels may already hold (lines moved, the window scrolled, an undo);
// or to be painted, because what it shows has changed.
enum class TLXRowState : std::uint8_t {
    Clean,
    Moved,
    Changed
};

// The visual editor control. It owns a document (TLXSynMemoModel), is that document's screen, owns the bookmarks,
// maps document lines to screen rows through the visible-line list of the sections, measures text with
// a per-character width table, scrolls, keeps the caret visible and repaints row by row from dirty
// flags: every row is composed in the one-row LineBuffer and copied into the back image that the paint
// event shows.
//
// Coordinates: rows are 0-based screen rows counted from the first text row; lines are 0-based document
// line indexes; columns 0-based character positions; "text pixels" are pixel offsets from the start of a
// line's text before horizontal scrolling.
class TLXCustomSyntaxMemo : public QWidget, private TLXSynMemoScreen {
    Q_OBJECT

public:
    // Sender and the change items of one delivery.
    using TLXChangeEvent = std::function<void(TLXCustomSyntaxMemo* sender, TChangedItems items)>;
    // The tab caption that shows the document's file name, while smoShowFileNameInTabSheet is set.
    using TLXCaptionEvent = std::function<void(TLXCustomSyntaxMemo* sender, const QString& caption)>;
    // Sender, the point (X, Y), the word's token index and screen row, and whether information is shown.
    using TWordInfoEvent =
        std::function<void(TLXCustomSyntaxMemo* sender, int x, int y, int wordIndex, int row, bool showing)>;
    // A slot that the host fills and calls to log a text; the control never calls it itself.
    using TLogEvent = std::function<void(QObject* sender, const std::string& logStr)>;

    explicit TLXCustomSyntaxMemo(QWidget* owner = nullptr);
    ~TLXCustomSyntaxMemo() override;

    // ---- The document --------------------------------------------------------------------------

    // The document shown; it works without the control too (see memo_model.h).
    TLXSynMemoModel* Document() const { return FDocument.get(); }
    TLXSynMemoStrings* Lines() const { return FDocument->Lines(); }
    TLXSynMemoRange* Range() const { return FDocument->Range(); }
    TLXSynMemoSections* Sections() const { return FDocument->Sections(); }
    TLXSyntaxAttributes* SyntaxAttributes() const { return FDocument->SyntaxAttributes(); }
    TLXSynMemoOptions Options() const { return FDocument->Options(); }
    void SetOptions(TLXSynMemoOptions value) { FDocument->SetOptions(value); }
    bool HasOption(TLXSynMemoOptions option) const { return FDocument->HasOption(option); }
    int MapLine(int value, TLXMap direction) const { return FDocument->MapLine(value, direction); }
    int VisibleLineOffset(int line, int delta, bool clamp) const
    {
        return FDocument->VisibleLineOffset(line, delta, clamp);
    }
    // Every change of the document, delivered as the document reports it.
    TLXChangeEvent OnChange;
    // Given by the host that holds the control on a tab page; without it no tab caption changes.
    TLXCaptionEvent OnTabCaption;

    // ---- Owned objects and state ----------------------------------------------------------------

    TLXBookmarkManager* Bookmarks() const { return FBookmarks.get(); }
    const QImage& LineBuffer() const { return FLineBuffer; }
    // Everything painted so far, the size of the control; the paint event shows it.
    const QImage& BackImage() const { return FBackImage; }
    int LineHeight() const { return FLineHeight; }
    // Pixel width of each CP1251 character: 0..255 in the normal style, 256..511 in bold.
    const std::array<std::uint8_t, 512>& CharWidths() const { return FCharWidths; }
    const TLXTextFonts& TextFonts() const { return FFonts; }
    int LeftOffset() const { return FLeftOffset; }
    int TopLine() const { return FTopLine; }
    QScrollBar* VertScrollBar() const { return FVertScrollBar; }
    QScrollBar* HorzScrollBar() const { return FHorzScrollBar; }
    TColor Color() const { return FColor; }
    TColor SelColor() const { return FSelColor; }
    // Stored and published only; the text background is Color.
    TColor DefBackColor() const { return FDefBackColor; }
    // The text colour of tokens that have no colour of their own.
    TColor DefForeColor() const { return FDefForeColor; }
    int GutterWidth() const { return FGutterWidth; }
    int SectionIndent() const { return FSectionIndent; }
    // The word framed in word information mode: X is the token index, Y the line; (-1, -1) for none.
    TPoint HoverWord() const { return FHoverWord; }
    bool CaretShown() const { return FCaretShown; }
    // The caret bar in client coordinates while it is shown.
    QRect CaretRect() const { return FCaretRect; }
    const std::vector<TLXRowState>& DirtyRows() const { return FDirtyRows; }
    bool TabStop() const { return focusPolicy() != Qt::ClickFocus && focusPolicy() != Qt::NoFocus; }

    // A left-button drag is selecting, a middle-button drag scrolling; the Ctrl key held alone shows word
    // information.
    bool Selecting() const { return FSelecting; }
    bool Panning() const { return FPanning; }
    bool WordInfoMode() const { return FWordInfoMode; }

    TWordInfoEvent OnWordInfo;
    TLogEvent OnLog;
    // Called after each row has been painted, with the row and the line it shows. For tests and
    // diagnostics; nothing in the control depends on it.
    std::function<void(int row, int line)> OnRowPainted;

    // ---- Model hooks and caret ------------------------------------------------------------------

    void HideTextCaret() override;
    // Shows the caret at the caret position when the control has the focus, no update is open and the
    // caret line is on screen.
    void ShowTextCaret();

    // ---- Geometry and text measuring ------------------------------------------------------------

    // Line height and width table from the font, scroll bars docked, dirty flags and line buffer sized.
    void UpdateMetrics();
    // The control's geometry as it stands: size, scroll bars, font metrics, gutter and sections.
    TLXGeometry Geometry() const;
    // Rows of the text area, a partly visible last row included.
    int VisibleRowCount() const;
    // The area of a row; row -1 stands for the whole height above the horizontal scroll bar.
    TRect GetAreaRect(int row, TLXArea area) const;
    // The 9 x 9 fold box of a section of the given level on a row.
    TRect GetFoldBoxRect(int row, int level) const;
    // Text pixels of a column: characters inside tokens by their own width (bold from the bold half),
    // every other column as wide as a blank.
    int ColumnToX(int col, std::string_view lineText, const TLXSyntaxParser& tokens) const;
    int LineColumnToX(int col, int line) const;
    // The column whose character covers text pixel x, and its place among the tokens (after the last
    // token for a line that does not exist).
    TLXColumnHit XToColumn(int x, int line) const;
    // A client point as text pixels and a row (with toLine, the line shown in that row, or -1).
    void PointToTextPos(QPoint p, bool toLine, int& x, int& row) const;
    QPoint TextPosToPoint(int x, int row) const;
    TLXLineRow LineToRow(int line) const;
    // Whether the line is shown in a row of the window; row receives that row.
    bool LineOnScreen(int line, int* row = nullptr) const;

    // ---- Scrolling ------------------------------------------------------------------------------

    // Scrolls as little as needed to show the column of the line with marginChars x 10 pixels to spare.
    void ScrollIntoView(int col, int line, int marginChars) override;
    // Opens the sections around the line, shows it as the third row and puts the caret on it.
    void GotoLine(int col, int line);
    void ShowToken(int line, int tokenIndex);
    // X is the new LeftOffset, Y the new TopLine; both are clamped to the scroll ranges.
    void SetTopLeft(TPoint p);
    // The new LeftOffset for the horizontal bar, the new TopLine for the vertical one.
    void ScrollTo(TLXScrollBar which, int value);
    void UpdateScrollBars();
    void ScrollBarChange(QScrollBar* sender);

    // ---- Repaint scheduling ---------------------------------------------------------------------

    // Marks the rows showing a line, the rows from a line's row down, or every row for painting; they
    // are painted at once unless an update of the document is open.
    void InvalidateLine(int line);
    void InvalidateFromLine(int line);
    void InvalidateAll();
    void PaintDirtyRows();
    // Composes one row showing the line (which may lie beyond the document) and puts it on screen.
    void PaintRow(int row, int line);
    // How the rows look now: the geometry, fonts, colours, scroll position and framed word.
    TLXPaintStyle PaintStyle() const;
    // Repaints every row.
    void Paint();
    // P.X is the token index, P.Y the line; (-1, -1) removes the frame.
    void SetHoverWord(TPoint p);

    // ---- Keyboard -------------------------------------------------------------------------------

    // The key map, by virtual-key code and shift state.
    void KeyDown(int key, TShiftState shift);
    // Character input of a CP1251 code; Enter (13) copies the indentation of the line above.
    void KeyPress(unsigned char key);
    // Any key released ends word information mode.
    void KeyUp(int key, TShiftState shift);
    // The targets of Ctrl+Right and Ctrl+Left.
    bool NextWordPos(int& col, int& line) const;
    bool PrevWordPos(int& col, int& line) const;
    // The place of a column among the tokens of its line (after the last token for no line).
    TLXTokenHit TokenIndexAt(int col, int line) const;
    // Whether hints are shown (on in word information mode).
    bool ShowHints() const { return FShowHints; }

    // ---- Mouse ----------------------------------------------------------------------------------

    void MouseDown(Qt::MouseButton button, TShiftState shift, int x, int y);
    void MouseMove(TShiftState shift, int x, int y);
    void MouseUp(Qt::MouseButton button);
    // A double click at a client point; with ctrl the innermost section is selected, else one token.
    void DoubleClick(QPoint p, bool ctrl);
    // One wheel message: one visible line up (delta > 0) or down; with ctrl four pixels sideways.
    void MouseWheel(int delta, bool ctrl);
    bool TokenAtPoint(int x, int y, int& line, TLXTokenHit& token) const;

protected:
    // Published by the final control class.
    void SetColor(TColor value);
    void SetDefColor(int index, TColor value);
    void SetDefBackColor(TColor value) { SetDefColor(0, value); }
    void SetDefForeColor(TColor value) { SetDefColor(1, value); }
    void SetGutterWidth(int value);
    void SetSelColor(TColor value);
    void SetSectionIndent(int value);
    void SetTabStop(bool value);
    // The word handler lives in the syntax attributes; the control only passes it through.
    TUserTokenEvent OnParseWord() const;
    void SetOnParseWord(TUserTokenEvent handler);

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
    void UpdateFinished(const TLXUpdateRecord& record) override;
    void ScheduleIdleWork();
    void DoIdleSlice();
    // Scroll position to the top left, drag states off, bookmarks cleared.
    void ResetView() override;
    void ShowFileName(TLXCaption where, const std::string& fileName) override;

    void FontChanged();
    void Backspace();
    void EnterWordInfoMode();
    void DockScrollBars();
    int FontPixelHeight() const;
    int TopVisibleIndex() const;
    int VertScrollMax() const;
    int HorzScrollMax() const;
    // Moves TopLine to a line that is shown when edits or folding have left it hidden or past the end.
    bool NormalizeTopLine();
    void MarkRowsFrom(int row, TLXRowState state);
    void MarkLineRow(int line);
    void MarkRowsFromLine(int line);
    // The marked rows, moved where their pixels are on screen already and painted otherwise.
    void PaintMarkedRows();
    // Rows of the back image whose content is unknown from here on (resized, restyled, skipped).
    void ForgetRowKeys();
    // Moves runs of back image rows to the rows marked as moved that are to show what they hold, with
    // their keys.
    void MoveRows(const std::vector<std::string>& wanted);
    // Paints on the canvas when one is open on the line buffer, else on a painter of its own.
    void PaintRowWith(const TLXRowPainter& painter, QPainter* canvas, int row, int line);
    // The width of the rows that the window shows, up to the vertical scroll bar.
    int RowsWidth() const;
    void FlushScreenUpdate();
    void SetCaretRect(const QRect& rect);
    void CreateCaret();
    void DestroyCaret();
    void CaretBlink();

    std::unique_ptr<TLXSynMemoModel> FDocument;
    // Transient input states of the keyboard and mouse handling: a left-button drag selection, a
    // middle-button drag scroll, the Ctrl key held alone, and the grab point of the scroll.
    bool FSelecting = false;
    bool FPanning = false;
    bool FWordInfoMode = false;
    int FPanStartX = 0;
    int FPanStartRow = 0;
    std::unique_ptr<TLXBookmarkManager> FBookmarks;
    QImage FLineBuffer;
    QImage FBackImage;
    // Rows were skipped while the control was hidden or resized; the next paint event repaints all.
    bool FBackStale = true;
    // Back image area changed since the last request to show it.
    QRect FScreenUpdate;
    bool FInPaintEvent = false;
    int FLineHeight = 0;
    std::array<std::uint8_t, 512> FCharWidths{};
    TLXTextFonts FFonts;
    int FLeftOffset = 0;
    int FTopLine = 0;
    QScrollBar* FVertScrollBar = nullptr;
    QScrollBar* FHorzScrollBar = nullptr;
    TColor FColor = clWindow;
    TColor FSelColor = clSkyBlue;
    TColor FDefBackColor = clWindow;
    TColor FDefForeColor = clBlack;
    TPoint FHoverWord{-1, -1};
    bool FCaretShown = false;
    // The caret exists while the control has the focus; it blinks while shown.
    bool FCaretCreated = false;
    bool FCaretBlinkOn = true;
    QRect FCaretRect;
    QTimer FCaretTimer;
    // Work the document leaves to idle time (comment states below the screen), done in short slices
    // once the user pauses.
    QTimer FIdleTimer;
    std::vector<TLXRowState> FDirtyRows;
    // What each row of the back image shows, as the painter's row key (empty when unknown), and the
    // look that those rows were painted with.
    std::vector<std::string> FRowKeys;
    TLXPaintStyle FKeyStyle;
    // Scratch of a repaint pass: the line and the wanted key of each row.
    std::vector<int> FShownLines;
    std::vector<std::string> FWantedKeys;
    int FGutterWidth = 32;
    int FSectionIndent = 16;
    // Font changes are followed only once construction has set the default font.
    bool FFontHooked = false;
    // The focus went to one of the control's own scroll bars, which hand it straight back.
    bool FFocusOnScrollBar = false;
    bool FShowHints = false;
};
