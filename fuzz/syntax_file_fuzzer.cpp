// Fuzz target: a syntax file of any content either loads or raises the program's own error, changing
// nothing then; what loads saves to a text that loads to the same definition.
#include "document/syntax/syntax_profile.h"
#include "fuzz_input.h"
#include "platform/errors.h"

using namespace kavro::document;
using namespace kavro::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    SyntaxProfile attributes;
    const std::string before = attributes.saveToText();
    try {
        attributes.loadFromText(text);
    } catch (const Error&) {
        fuzzCheck(attributes.saveToText() == before, "a refused syntax file changed the definition");
        return 0;
    }
    const std::string saved = attributes.saveToText();
    SyntaxProfile again;
    again.loadFromText(saved);
    fuzzCheck(again.saveToText() == saved, "a saved syntax file loads to another definition");
    return 0;
}
