// Going to definitions and back, the symbol list, hover texts and the T-states panel.
#include "app/code_navigator.h"

#include <filesystem>

#include "app/document_tabs.h"
#include "app/symbol_list_dialog.h"
#include "document/line_store.h"
#include "document/text_cursor.h"
#include "qt/file_names.h"
#include "qt/qt_strings.h"
#include "toolchain/checker.h"
#include "view/editor_view.h"

namespace kavro::app {

namespace {

// Checks of this many files are kept: a project and a few files opened on their own.
constexpr std::size_t kKnownFiles = 8;

// Returns an empty string for a page with no name or a name that does not start with '/', so
// callers treat such pages as having no file; other names are normalized, so they compare equal to
// the roots that remember() stores.
std::string fileOf(const view::EditorView* editor)
{
    const std::string& name = editor->lines()->fileName();
    if (name.empty() || name.front() != '/')
        return {};
    return toolchain::normalFileName(name);
}

} // namespace

// The QObject parent is the window, so Qt deletes the navigator with it; m_documents is only a
// reference, so the DocumentTabs must outlive this object.
CodeNavigator::CodeNavigator(DocumentTabs& documents, PageTexts pageTexts, Hint hint, QWidget* window)
    : QObject(window), m_documents(documents), m_pageTexts(std::move(pageTexts)), m_hint(std::move(hint)),
      m_window(window)
{
}

// Keeps at most one entry per root, newest first: an existing entry for root is dropped before the
// new one goes to the front. Example: with 8 roots known, a ninth pushes the oldest out, while
// checking a known root again only moves it to the front. The new entry always starts fresh.
void CodeNavigator::remember(const std::string& root, toolchain::CheckResult result)
{
    std::erase_if(m_known, [&](const Known& known) { return known.root == root; });
    auto shared = std::make_shared<const toolchain::CheckResult>(std::move(result));
    m_known.insert(m_known.begin(), {root, std::make_shared<const toolchain::CodeIndex>(std::move(shared)), false});
    if (m_known.size() > kKnownFiles)
        m_known.pop_back();
}

// A cancelled check is ignored, so the index that is already known stays in use.
void CodeNavigator::checked(const std::string& root, const toolchain::CheckResult& result)
{
    if (!result.cancelled)
        remember(toolchain::normalFileName(root), result);
}

// Every entry whose index read the file is marked stale, since several roots can read the same
// file.
void CodeNavigator::edited(const view::EditorView* editor)
{
    const std::string file = fileOf(editor);
    for (Known& known : m_known) {
        if (known.index->reads(file))
            known.stale = true;
    }
}

// The check runs at once in this thread, with the unsaved page texts, and its result replaces any
// entry for the same root.
void CodeNavigator::built(const std::string& fileName)
{
    if (fileName.empty() || fileName.front() != '/')
        return;
    remember(toolchain::normalFileName(fileName), toolchain::checkSource(fileName, m_pageTexts()));
}

// m_known is newest first, so the most recently checked root that reads the file wins.
CodeNavigator::Known* CodeNavigator::knownFor(const std::string& file)
{
    for (Known& known : m_known) {
        if (known.index->reads(file))
            return &known;
    }
    return nullptr;
}

// Cases: a nameless page or a file the checker does not take gives null. A fresh entry gives its
// index. A stale entry gives null unless refreshStale is set, and then its root is checked again.
// A file no entry reads is checked as its own root whatever refreshStale is.
std::shared_ptr<const toolchain::CodeIndex> CodeNavigator::indexFor(const view::EditorView* editor, bool refreshStale)
{
    const std::string file = fileOf(editor);
    if (file.empty() || !toolchain::Checker::isCheckedFile(file))
        return nullptr;
    Known* known = knownFor(file);
    if (known != nullptr && (!known->stale || !refreshStale))
        return known->stale ? nullptr : known->index;
    // The root is copied because remember() erases the entry that known points to.
    const std::string root = known != nullptr ? known->root : file;
    remember(root, toolchain::checkSource(root, m_pageTexts()));
    // remember() changed m_known, so the old pointer is not used again. The new check may also not
    // read this file, and then the result is null.
    known = knownFor(file);
    return known != nullptr ? known->index : nullptr;
}

view::EditorView* CodeNavigator::showFile(const std::string& file)
{
    // A page that already shows the file is reused before the disk is tried.
    for (view::EditorView* editor : m_documents.editors()) {
        if (fileOf(editor) == file) {
            m_documents.showEditor(editor);
            return editor;
        }
    }
    // The error_code overload does not throw; any error counts as "no such file".
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        m_hint(QStringLiteral("Cannot open ") + qt::nativeToQString(file) + QStringLiteral(": there is no such file"));
        return nullptr;
    }
    // openFile can either fail with false or throw; both give null, and only the throw gives a
    // hint. On success the page it opened is the current one.
    try {
        if (!m_documents.openFile(file))
            return nullptr;
    } catch (const std::exception& e) {
        m_hint(qt::nativeToQString(e.what()));
        return nullptr;
    }
    return m_documents.currentEditor();
}

void CodeNavigator::jump(view::EditorView* editor, int column, int line)
{
    // Lines here are zero-based, while the index's lines are one-based, which is why callers
    // subtract 1.
    editor->goToLine(column, line);
    editor->setFocus();
}

bool CodeNavigator::goToDefinition(view::EditorView* editor)
{
    if (editor == nullptr)
        return false;
    const document::TextPos caret = editor->textCursor()->caret();
    const std::string_view name =
        editor->lines()->hasLine(caret.y) ? toolchain::nameAt(editor->lines()->line(caret.y), caret.x) : "";
    if (name.empty())
        return false;
    // Passing refreshStale as true means an edited file is checked again before the lookup, so the
    // definition matches the current text.
    const std::shared_ptr<const toolchain::CodeIndex> index = indexFor(editor, true);
    const assembler::Definition* definition =
        index != nullptr ? index->definitionOf(fileOf(editor), caret.y + 1, name) : nullptr;
    if (definition == nullptr) {
        m_hint(QStringLiteral("No definition of ") + qt::cp1251ToQString(std::string(name)) +
               QStringLiteral(" is known"));
        return false;
    }
    const std::string from = fileOf(editor);
    view::EditorView* target = showFile(index->fileOf(*definition));
    if (target == nullptr)
        return false;
    // The place to come back to is recorded only after the target page opened, so a failed jump
    // leaves the history as it was; the oldest of kBackPlaces entries is dropped first.
    m_back.push_back({from, caret});
    if (m_back.size() > kBackPlaces)
        m_back.pop_front();
    jump(target, 0, definition->line - 1);
    return true;
}

bool CodeNavigator::goBack()
{
    // Places whose file can no longer be opened are dropped, and the next older one is tried.
    while (!m_back.empty()) {
        const Place place = m_back.back();
        m_back.pop_back();
        if (view::EditorView* editor = showFile(place.file)) {
            // The line is clamped because the file may have lost lines since; the column is passed
            // on as it was.
            jump(editor, place.at.x, std::min(place.at.y, editor->lines()->lineCount() - 1));
            return true;
        }
    }
    return false;
}

void CodeNavigator::showSymbolList(view::EditorView* editor)
{
    if (editor == nullptr)
        return;
    const std::shared_ptr<const toolchain::CodeIndex> index = indexFor(editor, true);
    if (index == nullptr) {
        m_hint(QStringLiteral("The names of this page are not known: save it as an assembly source"));
        return;
    }
    const std::string file = fileOf(editor);
    std::vector<SymbolListDialog::Entry> entries;
    for (const assembler::Definition* d : index->definitionsIn(file))
        entries.push_back(SymbolListDialog::entryOf(*d));
    SymbolListDialog dialog(std::move(entries), m_window);
    // chosenLine() is one-based, so 0 or less means no line was chosen.
    if (dialog.exec() != QDialog::Accepted || dialog.chosenLine() <= 0)
        return;
    m_back.push_back({file, editor->textCursor()->caret()});
    if (m_back.size() > kBackPlaces)
        m_back.pop_front();
    jump(editor, 0, dialog.chosenLine() - 1);
}

std::string CodeNavigator::hoverText(const view::EditorView* editor, document::TextPos at)
{
    if (!editor->lines()->hasLine(at.y))
        return {};
    const std::string_view name = toolchain::nameAt(editor->lines()->line(at.y), at.x);
    if (name.empty())
        return {};
    // Returns empty when the position is past the last line, holds no name, or the file has no
    // index.
    const std::shared_ptr<const toolchain::CodeIndex> index = indexFor(editor, true);
    return index != nullptr ? index->hoverText(fileOf(editor), at.y + 1, name) : std::string();
}

QString CodeNavigator::timingText(const view::EditorView* editor)
{
    if (editor == nullptr)
        return {};
    // Because refreshStale is false, a stale index gives an empty panel until the next check
    // instead of a check on every caret move; a file nothing has read yet is still checked.
    const std::shared_ptr<const toolchain::CodeIndex> index = indexFor(editor, false);
    if (index == nullptr)
        return {};
    const document::TextCursor& cursor = *editor->textCursor();
    int first = cursor.caret().y + 1;
    int last = first;
    if (!cursor.selectionIsEmpty() && cursor.selectionEnd().y > cursor.selectionStart().y) {
        // Whole lines: a selection that ends at the start of a line leaves that line out.
        first = cursor.selectionStart().y + 1;
        last = cursor.selectionEnd().x == 0 ? cursor.selectionEnd().y : cursor.selectionEnd().y + 1;
    }
    const std::optional<toolchain::LinesTiming> timing = index->timing(fileOf(editor), first, last);
    // A single line with no instructions shows nothing, but a range of several lines is shown even
    // when it holds none.
    if (!timing || (last == first && timing->instructions == 0))
        return {};
    return QString::fromStdString(toolchain::timingText(*timing, last > first));
}

} // namespace kavro::app
