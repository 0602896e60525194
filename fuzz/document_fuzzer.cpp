// Fuzz target: any bytes load as a document whose sections span it, and what a save writes loads back
// to the same lines and sections, with markers and without.
#include <sstream>

#include "editor/model/line_store.h"
#include "editor/model/memo_model.h"
#include "editor/model/sections.h"
#include "fuzz_input.h"
#include "model_checks.h"

namespace {

std::string Save(TLXSynMemoModel& document)
{
    std::ostringstream out;
    document.Lines()->SaveToStream(out);
    return out.str();
}

void Load(TLXSynMemoModel& document, const std::string& text)
{
    std::istringstream in(text);
    document.Lines()->LoadFromStream(in);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    TLXSynMemoModel document;
    Load(document, text);
    FuzzCheck(CheckSectionTree(document).empty(), "tree after load", CheckSectionTree(document));
    FuzzCheck(CheckLayout(document).empty(), "layout after load", CheckLayout(document));
    FuzzCheck(CheckTokens(document).empty(), "tokens after load", CheckTokens(document));

    // Without markers the lines come back as they are, in one flat tree, unless a line itself begins
    // with marker text (left over from a doubled marker), which the next load reads as a marker.
    const std::string lines = document.Lines()->Text();
    bool markerText = false;
    for (int i = 0; i < document.Lines()->Count(); ++i)
        markerText = markerText || MarkerKind(document.Lines()->Get(i)) != TLXMarker::None;
    const std::string plain = Save(document);
    FuzzCheck(plain == lines, "a plain save writes other bytes than the lines");
    if (!markerText) {
        TLXSynMemoModel copy;
        Load(copy, plain);
        FuzzCheck(copy.Lines()->Text() == lines, "lines after a plain round trip");
        FuzzCheck(TreeShape(copy) == "0:-1.." + std::to_string(copy.Lines()->Count()) + " ",
                  "sections from a plain save");
    }

    // With markers, lines, sections and fold states survive the round trip exactly (the same proviso).
    document.SetOptions(smoWriteMarkersOnSave);
    const std::string marked = Save(document);
    FuzzCheck(document.Lines()->Text() == lines, "saving changed the document's lines");
    if (markerText)
        return 0;
    TLXSynMemoModel again;
    Load(again, marked);
    FuzzCheck(again.Lines()->Text() == document.Lines()->Text(), "lines after a marked round trip");
    FuzzCheck(TreeShape(again) == TreeShape(document), "sections after a marked round trip",
              TreeShape(again) + " / " + TreeShape(document));
    FuzzCheck(again.Sections()->DumpText() == document.Sections()->DumpText(), "fold states after a round trip");
    again.SetOptions(smoWriteMarkersOnSave);
    FuzzCheck(Save(again) == marked, "a second marked save differs");
    return 0;
}
