// The common face of the three editors that the peer benchmark drives: ours and the two peers.
#pragma once

#include <QWidget>
#include <memory>
#include <string>

enum class EditorKind {
    Ours,
    PlainText,
    Scintilla
};

// One editor in its own top-level window. Input goes through key events to keyTarget(); everything
// else (placing the caret, reading the text) goes through the editor's own calls and is never timed.
class EditorUnderTest {
public:
    virtual ~EditorUnderTest() = default;

    virtual const char* name() const = 0;
    virtual QWidget* window() = 0;
    virtual QWidget* keyTarget() = 0;
    // Loads the bytes of a file (CP1251, CR LF line ends), the way the editor opens one.
    virtual void load(const std::string& fileBytes) = 0;
    // Puts the caret at a column of a line and scrolls it into view.
    virtual void moveCaret(int line, int column) = 0;
    // Paints whatever changed, now, to the end of the paint.
    virtual void paint() = 0;
    // The text as lines joined by LF, with no line end after the last line.
    virtual std::string text() const = 0;
    // Assembles the text in the background after every edit, as the application checks what the user
    // types, for the editors that can; the number of checks that reported so far.
    virtual void setBackgroundCheck(bool on) { (void)on; }
    virtual int checksDone() const { return 0; }
    // True while a check runs on its worker thread.
    virtual bool checkRunning() const { return false; }

    // Ours only (the peers keep none): a recovery file of the page in folder, as the application keeps it.
    virtual bool startRecovery(const std::string& folder)
    {
        (void)folder;
        return false;
    }
    // Takes the page's record now, as the delay after an edit or a build does; the store's thread writes it.
    virtual void recordNow() { }
    // Takes the page's record as the delay after an edit does, a slice of lines at a time; returns the
    // longest slice (the longest a key can wait for it), in milliseconds.
    virtual double recordInSlices() { return -1; }
    // Waits until the store's thread has written everything.
    virtual void finishRecovery() { }
};

std::unique_ptr<EditorUnderTest> makeEditor(EditorKind kind);
std::unique_ptr<EditorUnderTest> makeOursEditor();
std::unique_ptr<EditorUnderTest> makePlainTextEditor();
std::unique_ptr<EditorUnderTest> makeScintillaEditor();
