// Our editor control under the peer benchmark, set up the way the application sets up a page.
#include <QApplication>
#include <sstream>

#include "app/z80_keywords.h"
#include "editor/model/line_store.h"
#include "editor/model/range.h"
#include "editor/view/didari_revo.h"
#include "editor_under_test.h"

namespace {

class TOursEditor final : public TEditorUnderTest {
public:
    TOursEditor() { ApplyZ80Profile(*FMemo->SyntaxAttributes(), FKeywords); }
    const char* Name() const override { return "ours"; }
    QWidget* Window() override { return FMemo.get(); }
    QWidget* KeyTarget() override { return FMemo.get(); }
    void Load(const std::string& fileBytes) override
    {
        std::istringstream stream(fileBytes);
        FMemo->Lines()->LoadFromStream(stream);
    }
    void MoveCaret(int line, int column) override
    {
        // GotoLine also opens the sections around the line, as a jump to it in the application does.
        FMemo->GotoLine(column, line);
        FMemo->Range()->SetCaretPos(TPoint{column, line});
    }
    void Paint() override
    {
        // The control paints changed rows into its back image as the edit settles; the paint event
        // puts that image on the window.
        QCoreApplication::processEvents();
        FMemo->repaint();
    }
    std::string Text() const override
    {
        std::string text = FMemo->Lines()->Text();
        std::string out;
        out.reserve(text.size());
        for (const char c : text)
            if (c != '\r')
                out += c;
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }

private:
    TZ80Keywords FKeywords;
    std::unique_ptr<TRIDidariRevo> FMemo = std::make_unique<TRIDidariRevo>();
};

} // namespace

std::unique_ptr<TEditorUnderTest> MakeOursEditor() { return std::make_unique<TOursEditor>(); }
