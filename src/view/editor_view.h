// The editor widget: one document on screen with its caret, its properties and its parts (rows, scrolling,
// keyboard, mouse).
#pragma once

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
#include "document/line_marks.h"
#include "view/key_map.h"
#include "view/mouse_input.h"
#include "view/rect.h"
#include "view/row_painter.h"
#include "view/row_repainter.h"
#include "view/scroller.h"
#include "view/text_fonts.h"
#include "view/view_geometry.h"

namespace kavro::document {
class LineTokens;
class LineStore;
class TextCursor;
class SectionTree;
class SyntaxProfile;
} // namespace kavro::document

namespace kavro::view {

class Bookmarks;

// The editor widget. It owns a document (Document) and is that document's screen, owns the bookmarks,
// measures text with a per-character width table, draws the caret and holds the properties that set the
// look. Its events go to its parts: the RowRepainter keeps the back image that the paint event shows, row
// by row; the Scroller keeps the scroll position, the scroll bars and the caret in view; the KeyMap and
// the MouseInput turn keys and mouse actions into commands on the document and the view.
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

    // The document shown; it works without the view too (see document/document.h).
    document::Document* document() const { return m_document.get(); }
    document::LineStore* lines() const { return m_document->lines(); }
    document::TextCursor* textCursor() const { return m_document->cursor(); }
    document::UndoStack* undoStack() const { return m_document->undoStack(); }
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
    // Told once the screen shows a change of the text (not of the caret, selection or folds alone).
    std::function<void(EditorView* sender)> onTextEdited;
    // Given by a host that shows one of several controls' files in its window's title; without it the
    // control sets its window's title itself.
    CaptionHandler onWindowCaption;
    // The window title that names a file: the application's title, '-', the file's name.
    static QString windowCaptionFor(const std::string& fileName);

    // ---- Owned objects and state ----------------------------------------------------------------

    Bookmarks* bookmarks() const { return m_bookmarks.get(); }
    // The errors and warnings of the last build or check, drawn in the gutter; they move with their lines.
    const document::LineMarks& lineMarks() const { return m_lineMarks; }
    void setLineMarks(std::vector<document::LineMark> marks);
    // The messages of the marks on the line of the gutter row at p (client coordinates); empty elsewhere.
    std::string gutterMessagesAt(QPoint p) const;
    // The parts of the view: the rows of the back image, the scroll position with its scroll bars, the
    // key map and the mouse handling.
    RowRepainter& rowRepainter() { return m_rowRepainter; }
    const RowRepainter& rowRepainter() const { return m_rowRepainter; }
    Scroller& scroller() { return m_scroller; }
    const Scroller& scroller() const { return m_scroller; }
    KeyMap& keyMap() { return m_keyMap; }
    const KeyMap& keyMap() const { return m_keyMap; }
    MouseInput& mouseInput() { return m_mouseInput; }
    const MouseInput& mouseInput() const { return m_mouseInput; }

    int lineHeight() const { return m_lineHeight; }
    // Pixel width of each CP1251 character: 0..255 in the normal style, 256..511 in bold.
    const std::array<std::uint8_t, 512>& charWidths() const { return m_charWidths; }
    const TextFonts& textFonts() const { return m_fonts; }
    platform::Color pageColor() const { return m_color; }
    platform::Color selectionColor() const { return m_selColor; }
    // Stored and published only; the text background is Color.
    platform::Color defaultBackground() const { return m_defBackColor; }
    // The text colour of tokens that have no colour of their own.
    platform::Color defaultForeground() const { return m_defForeColor; }
    int gutterWidth() const { return m_gutterWidth; }
    // Each line's number left of the bookmark column (off by default).
    bool lineNumbers() const { return m_lineNumbers; }
    int sectionIndent() const { return m_sectionIndent; }
    // The word framed in word information mode: X is the token index, Y the line; (-1, -1) for none.
    document::TextPos framedToken() const { return m_hoverWord; }
    // Not while a transaction of the document is open: the caret shows where the edits have left it.
    bool caretShown() const { return m_caretShown && !m_document->inTransaction(); }
    // The caret bar in client coordinates while it is shown.
    QRect caretRect() const { return m_caretRect; }
    bool tabStop() const { return focusPolicy() != Qt::ClickFocus && focusPolicy() != Qt::NoFocus; }

    WordInfoHandler onWordInfo;
    // A left click with Ctrl on the text: the caret stands where it was clicked.
    std::function<void(EditorView* sender)> onCtrlClick;
    // The tooltip of the text at a position (column and line) where the mouse rests; empty shows none.
    std::function<std::string(EditorView* sender, document::TextPos at)> onHoverText;
    LogHandler onLog;

    // ---- Model hooks and caret ------------------------------------------------------------------

    void hideTextCaret();
    // Shows the caret at the caret position when the control has the focus, no update is open and the
    // caret line is on screen.
    void showTextCaret();

    // ---- Geometry and text measuring ------------------------------------------------------------

    // Line height and width table from the font, scroll bars docked, rows and back image sized.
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

    // ---- Jumps and the look of the rows ---------------------------------------------------------

    // The scroller's, for the commands that jump to a line or to a word: opens the sections around the
    // line, shows it as the third row and puts the caret on it; scrolls a token into view.
    void goToLine(int col, int line) { m_scroller.goToLine(col, line); }
    void revealToken(int line, int tokenIndex) { m_scroller.revealToken(line, tokenIndex); }
    // Shows the line a build reported, counted from 1, as goToLine does, and selects it; for a line the
    // document does not have, the caret's line is selected from just before the caret.
    void showReportedLine(std::int32_t line);
    // How the rows look now: the geometry, fonts, colours, scroll position and framed word.
    PaintStyle paintStyle() const;
    // P.X is the token index, P.Y the line; (-1, -1) removes the frame.
    void setFramedToken(document::TextPos p);

    // The look and the word handler, set up by whoever creates the editor.
    void setPageColor(platform::Color value);
    // How tabs are drawn: 1 draws a tab as a character of its own width; 2, 4 or 8 draw it to the next
    // multiple of that many blank widths. The text keeps its tabs, and the caret steps over one as over
    // any character.
    int tabWidth() const { return m_tabWidth; }
    void setTabWidth(int width);
    void setDefaultColor(int index, platform::Color value);
    void setDefaultBackground(platform::Color value) { setDefaultColor(0, value); }
    void setDefaultForeground(platform::Color value) { setDefaultColor(1, value); }
    void setGutterWidth(int value);
    void setLineNumbers(bool on);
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
    // The screen side of the document: a transaction has settled. A reset goes first, then the captions,
    // the position asked to be shown, the rows of the record, the scroll bars, the caret.
    void documentChanged(const document::ChangeRecord& record) override;
    void scheduleIdleWork();
    void doIdleSlice();
    // Scroll position to the top left, drag states off, bookmarks cleared.
    void resetView();
    void showTabCaption(const std::string& fileName);
    void showWindowCaption(const std::string& fileName);

    void fontChanged();
    int fontPixelHeight() const;
    void setCaretRect(const QRect& rect);
    void createCaret();
    void destroyCaret();
    void caretBlink();

    // Before the document, which tells it about lines as long as the document lives.
    document::LineMarks m_lineMarks;
    std::unique_ptr<document::Document> m_document;
    std::unique_ptr<Bookmarks> m_bookmarks;
    RowRepainter m_rowRepainter{*this};
    Scroller m_scroller{*this};
    KeyMap m_keyMap{*this};
    MouseInput m_mouseInput{*this};
    int m_lineHeight = 0;
    std::array<std::uint8_t, 512> m_charWidths{};
    TextFonts m_fonts;
    platform::Color m_color = platform::colors::kWindow;
    int m_tabWidth = 1;
    platform::Color m_selColor = platform::colors::kSkyBlue;
    platform::Color m_defBackColor = platform::colors::kWindow;
    platform::Color m_defForeColor = platform::colors::kBlack;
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
    int m_gutterWidth = 32;
    bool m_lineNumbers = false;
    int m_sectionIndent = 16;
    // Font changes are followed only once construction has set the default font.
    bool m_fontHooked = false;
    // The focus went to one of the control's own scroll bars, which hand it straight back.
    bool m_focusOnScrollBar = false;
    std::uint64_t m_seenRevision = 0; // the text's revision when onTextEdited was last considered
};

} // namespace kavro::view
