// Fuzz target: any bytes load as a document whose sections span it, and what a save writes loads back
// to the same lines and sections, with markers and without.
#include <sstream>

#include "document/document.h"
#include "document/line_store.h"
#include "document/model_checks.h"
#include "document/sections/section_tree.h"
#include "fuzz_input.h"

using namespace kavro::document;

namespace {

std::string save(Document& document)
{
    std::ostringstream out;
    document.lines()->save(out);
    return out.str();
}

void load(Document& document, const std::string& text)
{
    std::istringstream in(text);
    document.lines()->load(in);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    Document document;
    load(document, text);
    fuzzCheck(checkSectionTree(document).empty(), "tree after load", checkSectionTree(document));
    fuzzCheck(checkLayout(document).empty(), "layout after load", checkLayout(document));
    fuzzCheck(checkTokens(document).empty(), "tokens after load", checkTokens(document));

    // Without markers the lines come back as they are, in one flat tree, unless a line itself begins
    // with marker text (left over from a doubled marker), which the next load reads as a marker.
    const std::string lines = document.lines()->text();
    bool markerText = false;
    for (int i = 0; i < document.lines()->lineCount(); ++i)
        markerText = markerText || markerKind(document.lines()->line(i)) != SectionMarker::None;
    const std::string plain = save(document);
    fuzzCheck(plain == lines, "a plain save writes other bytes than the lines");
    if (!markerText) {
        Document copy;
        load(copy, plain);
        fuzzCheck(copy.lines()->text() == lines, "lines after a plain round trip");
        fuzzCheck(treeShape(copy) == "0:-1.." + std::to_string(copy.lines()->lineCount()) + " ",
                  "sections from a plain save");
    }

    // With markers, lines, sections and fold states survive the round trip exactly (the same proviso).
    document.setOptions(EditorOption::WriteMarkersOnSave);
    const std::string marked = save(document);
    fuzzCheck(document.lines()->text() == lines, "saving changed the document's lines");
    if (markerText)
        return 0;
    Document again;
    load(again, marked);
    fuzzCheck(again.lines()->text() == document.lines()->text(), "lines after a marked round trip");
    fuzzCheck(treeShape(again) == treeShape(document), "sections after a marked round trip",
              treeShape(again) + " / " + treeShape(document));
    fuzzCheck(again.sections()->dump() == document.sections()->dump(), "fold states after a round trip");
    again.setOptions(EditorOption::WriteMarkersOnSave);
    fuzzCheck(save(again) == marked, "a second marked save differs");
    return 0;
}
