// Fuzz target: a private clipboard text of any content pasted over any selection of a document with
// nested and folded sections leaves a tree that spans the document, and undo gives back the original.
#include "editor/model/line_store.h"
#include "editor/model/range.h"
#include "editor/model/sections.h"
#include "fuzz_input.h"
#include "model_checks.h"
#include "test_host.h"

namespace {

const char* const kDocument = "ld a,1\r\n{<+}outer\r\n{<-}  inner ; note\r\nx\r\n{>>}end inner\r\n\tmid\t\r\n"
                              "{>>}end outer\r\n\r\nlast  \r\n";

std::string Problems(const TLXSynMemoModel& document)
{
    return CheckSectionTree(document) + CheckLayout(document) + CheckTokens(document) + CheckReferenceCounts(document);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput input(data, size);
    TTestHost host;
    LoadText(host, kDocument);
    const std::string original = host.PlainText();
    const std::string tree = TreeShape(host);
    TLXSynMemoRange& r = *host.Range();
    const int count = host.Lines()->Count();
    auto point = [&]() {
        const int y = input.Below(count);
        return TPoint{input.Below(static_cast<int>(host.Lines()->Get(y).size()) + 4), y};
    };
    const TPoint a = point();
    const TPoint b = input.Bool() ? a : point();
    r.SetSelection(a, b, input.Bool());
    r.PasteWithSections(input.Rest());
    FuzzCheck(Problems(host).empty(), "after the paste", Problems(host));
    while (r.CanUndo()) {
        r.Undo();
        FuzzCheck(Problems(host).empty(), "after undo", Problems(host));
    }
    FuzzCheck(host.PlainText() == original, "undo does not give back the text");
    FuzzCheck(TreeShape(host) == tree, "undo does not give back the sections", TreeShape(host));
    return 0;
}
