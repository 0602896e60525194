// Our editor control under the peer benchmark, set up the way the application sets up a page.
#include <QApplication>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <sstream>

#include "app/page_recovery.h"
#include "document/line_store.h"
#include "document/text_cursor.h"
#include "editor_under_test.h"
#include "toolchain/checker.h"
#include "view/editor_view.h"
#include "z80/z80_keywords.h"

using namespace kavro::document;
using namespace kavro::view;
using namespace kavro::z80;

namespace {

// One for the whole run, as the application has one for its window: closing a page only hands its file to
// the store's thread to remove. Never destroyed: its thread ends with the process.
kavro::app::PageRecovery* sharedRecovery(const std::string& folder)
{
    static auto* recovery = new kavro::app::PageRecovery(folder, kavro::app::RecoveryStore::Writer(), 24 * 3600 * 1000);
    return recovery;
}

class OursEditor final : public EditorUnderTest {
public:
    OursEditor()
    {
        // On a page, as in the application: the control paints its rows only when it has a parent.
        auto* layout = new QVBoxLayout(m_page.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_memo);
        applyZ80Profile(*m_memo->syntaxProfile(), m_keywords);
    }
    const char* name() const override { return "ours"; }
    QWidget* window() override { return m_page.get(); }
    QWidget* keyTarget() override { return m_memo; }
    void load(const std::string& fileBytes) override
    {
        std::istringstream stream(fileBytes);
        m_memo->lines()->load(stream);
    }
    void moveCaret(int line, int column) override
    {
        // goToLine also opens the sections around the line, as a jump to it in the application does.
        m_memo->goToLine(column, line);
        m_memo->textCursor()->setCaretPos(TextPos{column, line});
    }
    void paint() override
    {
        // The control paints changed rows into its back image as the edit settles; the paint event
        // puts that image on the window. Like the peers' viewports, only the text area is forced: the
        // scroll bars repaint through their own pending updates when they changed.
        QCoreApplication::processEvents();
        m_memo->repaint(0, 0, m_memo->width() - m_memo->scroller().vertScrollBar()->width(),
                        m_memo->height() - m_memo->scroller().horzScrollBar()->height());
    }
    void setBackgroundCheck(bool on) override
    {
        if (!on) {
            m_checker.reset();
            m_memo->onTextEdited = nullptr;
            return;
        }
        // The page stands for a file of that name; the check reads its text from the page, never the disk.
        static const std::string kName = "/tmp/kavro-bench-page.asm";
        m_checker = std::make_unique<kavro::toolchain::Checker>(
            [this] {
                return std::map<std::string, std::string>{{kName, m_memo->lines()->text()}};
            },
            [this](const std::string&, const kavro::toolchain::CheckResult&) { ++m_checksDone; });
        // Right after each key rather than after the usual pause, so that a check runs while the next key
        // is typed.
        m_checker->setDelay(1);
        m_memo->onTextEdited = [this](EditorView*) { m_checker->edited(kName); };
    }
    int checksDone() const override { return m_checksDone; }
    bool checkRunning() const override { return m_checker && m_checker->running(); }
    bool startRecovery(const std::string& folder) override
    {
        // The delay never runs out during the run: records are taken when the workload asks for them.
        m_recovery = sharedRecovery(folder);
        m_recovery->pageAdded(m_memo);
        m_memo->onChange = [this](EditorView* sender, Changes changes) { m_recovery->pageChanged(sender, changes); };
        return true;
    }
    void recordNow() override
    {
        if (m_recovery)
            m_recovery->writeNow();
    }
    double recordInSlices() override
    {
        if (m_recovery == nullptr)
            return -1;
        m_recovery->recordChangedPages();
        double longest = 0;
        while (m_recovery->copying()) {
            const auto start = std::chrono::steady_clock::now();
            m_recovery->copySlice();
            longest = std::max(
                longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        return longest;
    }
    void finishRecovery() override
    {
        if (m_recovery)
            m_recovery->flush();
    }
    ~OursEditor() override
    {
        if (m_recovery) {
            m_memo->onChange = nullptr;
            m_recovery->pageClosed(m_memo);
        }
    }
    std::string text() const override
    {
        std::string text = m_memo->lines()->text();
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
    Z80Keywords m_keywords;
    std::unique_ptr<QWidget> m_page = std::make_unique<QWidget>();
    EditorView* m_memo = new EditorView(m_page.get());
    std::unique_ptr<kavro::toolchain::Checker> m_checker;
    int m_checksDone = 0;
    kavro::app::PageRecovery* m_recovery = nullptr;
};

} // namespace

std::unique_ptr<EditorUnderTest> makeOursEditor() { return std::make_unique<OursEditor>(); }
