// CodeNavigator: what the window knows about the code of its pages, from the background check or the
// last build: go to definition and back, the list of a page's names, the values under the mouse and the
// T-states of the caret's line or the selected lines.
#pragma once

#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/text_types.h"
#include "toolchain/core/code_index.h"

class QWidget;

namespace kavro::view {
class EditorView;
} // namespace kavro::view

namespace kavro::app {

class DocumentTabs;

class CodeNavigator final : public QObject {
    Q_OBJECT

public:
    // Places Alt+Left goes back to, the oldest dropped first.
    static constexpr std::size_t kBackPlaces = 20;
    // The texts of the open pages with unsaved changes, by full file name.
    using PageTexts = std::function<std::map<std::string, std::string>()>;
    using Hint = std::function<void(const QString& text)>;

    CodeNavigator(DocumentTabs& documents, PageTexts pageTexts, Hint hint, QWidget* window);

    // A check of root found this; the pages it read are known again.
    void checked(const std::string& root, const toolchain::CheckResult& result);
    // A page's text changed: what is known of its file is out of date until the next check.
    void edited(const view::EditorView* editor);
    // A build of fileName started with every page saved: its code is known as built.
    void built(const std::string& fileName);

    // What is known of the editor's file. refreshStale checks it again (in the window's thread, without
    // marks) when an edit made it out of date; without one, a file that no check has read yet is checked.
    std::shared_ptr<const toolchain::CodeIndex> indexFor(const view::EditorView* editor, bool refreshStale);

    // F12 and Ctrl+click: the definition of the name at the caret, in its page (opened when needed). False,
    // with a hint, when there is none.
    bool goToDefinition(view::EditorView* editor);
    // Alt+Left: back to where the last jump started.
    bool goBack();
    std::size_t backPlaces() const { return m_back.size(); }
    // Ctrl+Shift+O: the names of the page in a list to filter and jump from.
    void showSymbolList(view::EditorView* editor);

    // The tooltip of the text at a position: a name's value, or the line's address, bytes and T-states.
    std::string hoverText(const view::EditorView* editor, document::TextPos at);
    // The T-states panel: the caret's line, or the selected lines; empty when they hold no code.
    QString timingText(const view::EditorView* editor);

private:
    struct Known {
        std::string root; // the file checked
        std::shared_ptr<const toolchain::CodeIndex> index;
        bool stale = false;
    };
    struct Place {
        std::string file;
        document::TextPos at;
    };

    void remember(const std::string& root, toolchain::CheckResult result);
    Known* knownFor(const std::string& file);
    // Shows the page of the file, opening it when no page has it; null when it cannot be read.
    view::EditorView* showFile(const std::string& file);
    void jump(view::EditorView* editor, int column, int line);

    DocumentTabs& m_documents;
    PageTexts m_pageTexts;
    Hint m_hint;
    QWidget* m_window;
    std::vector<Known> m_known; // the newest first
    std::deque<Place> m_back;   // the newest last
};

} // namespace kavro::app
