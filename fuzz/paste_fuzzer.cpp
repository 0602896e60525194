// Fuzz target: a private clipboard text of any content pasted over any selection of a document with
// nested and folded sections leaves a tree that spans the document, and undo gives back the original.
#include "document/line_store.h"
#include "document/model_checks.h"
#include "document/sections/section_tree.h"
#include "document/test_host.h"
#include "document/text_cursor.h"
#include "fuzz_input.h"

using namespace kavro::document;

namespace {

const char* const kDocument = "ld a,1\r\n{<+}outer\r\n{<-}  inner ; note\r\nx\r\n{>>}end inner\r\n\tmid\t\r\n"
                              "{>>}end outer\r\n\r\nlast  \r\n";

std::string problems(const Document& document)
{
    return checkSectionTree(document) + checkLayout(document) + checkTokens(document) + checkReferenceCounts(document);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    TestHost host;
    loadText(host, kDocument);
    const std::string original = host.plainText();
    const std::string tree = treeShape(host);
    TextCursor& r = *host.cursor();
    const int count = host.lines()->lineCount();
    auto point = [&]() {
        const int y = input.below(count);
        return TextPos{input.below(static_cast<int>(host.lines()->line(y).size()) + 4), y};
    };
    const TextPos a = point();
    const TextPos b = input.flag() ? a : point();
    r.setSelection(a, b, input.flag());
    r.pasteWithSections(input.rest());
    fuzzCheck(problems(host).empty(), "after the paste", problems(host));
    while (host.undoStack()->canUndo()) {
        host.undoStack()->undo();
        fuzzCheck(problems(host).empty(), "after undo", problems(host));
    }
    fuzzCheck(host.plainText() == original, "undo does not give back the text");
    fuzzCheck(treeShape(host) == tree, "undo does not give back the sections", treeShape(host));
    return 0;
}
