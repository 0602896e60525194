// The common face of the three editors that the peer benchmark drives: ours and the two peers.
#pragma once

#include <QWidget>
#include <memory>
#include <string>

enum class TEditorKind {
    Ours,
    PlainText,
    Scintilla
};

// One editor in its own top-level window. Input goes through key events to KeyTarget(); everything
// else (placing the caret, reading the text) goes through the editor's own calls and is never timed.
class TEditorUnderTest {
public:
    virtual ~TEditorUnderTest() = default;

    virtual const char* Name() const = 0;
    virtual QWidget* Window() = 0;
    virtual QWidget* KeyTarget() = 0;
    // Loads the bytes of a file (CP1251, CR LF line ends), the way the editor opens one.
    virtual void Load(const std::string& fileBytes) = 0;
    // Puts the caret at a column of a line and scrolls it into view.
    virtual void MoveCaret(int line, int column) = 0;
    // Paints whatever changed, now, to the end of the paint.
    virtual void Paint() = 0;
    // The text as lines joined by LF, with no line end after the last line.
    virtual std::string Text() const = 0;
};

std::unique_ptr<TEditorUnderTest> MakeEditor(TEditorKind kind);
std::unique_ptr<TEditorUnderTest> MakeOursEditor();
std::unique_ptr<TEditorUnderTest> MakePlainTextEditor();
std::unique_ptr<TEditorUnderTest> MakeScintillaEditor();
