// Our editor control under the peer benchmark, set up the way the application sets up a page.
#include <QApplication>
#include <QScrollBar>
#include <QVBoxLayout>
#include <sstream>

#include "app/z80_keywords.h"
#include "editor/model/line_store.h"
#include "editor/model/range.h"
#include "editor/view/didari_revo.h"
#include "editor_under_test.h"

namespace {

class TOursEditor final : public TEditorUnderTest {
public:
    TOursEditor()
    {
        // On a page, as in the application: the control paints its rows only when it has a parent.
        auto* layout = new QVBoxLayout(FPage.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(FMemo);
        ApplyZ80Profile(*FMemo->SyntaxAttributes(), FKeywords);
    }
    const char* Name() const override { return "ours"; }
    QWidget* Window() override { return FPage.get(); }
    QWidget* KeyTarget() override { return FMemo; }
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
        // puts that image on the window. Like the peers' viewports, only the text area is forced: the
        // scroll bars repaint through their own pending updates when they changed.
        QCoreApplication::processEvents();
        FMemo->repaint(0, 0, FMemo->width() - FMemo->VertScrollBar()->width(),
                       FMemo->height() - FMemo->HorzScrollBar()->height());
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
    std::unique_ptr<QWidget> FPage = std::make_unique<QWidget>();
    TRIDidariRevo* FMemo = new TRIDidariRevo(FPage.get());
};

} // namespace

std::unique_ptr<TEditorUnderTest> MakeOursEditor() { return std::make_unique<TOursEditor>(); }
