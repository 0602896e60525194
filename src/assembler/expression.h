// Evaluation of the expressions of the source: numbers, characters, symbols, '$' and the operators.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "text_scan.h"

namespace kavroasm {

// Where an expression finds the values of the names it meets.
class TSymbolResolver {
public:
    virtual ~TSymbolResolver() = default;
    // The value of a symbol, or nothing when it is not (yet) defined.
    virtual std::optional<std::int32_t> Lookup(std::string_view name) = 0;
    virtual std::int32_t CurrentAddress() = 0;
};

struct TValue {
    std::int32_t Value = 0;
    // A symbol of the expression was not defined: the value is a stand-in (0) until a later pass.
    bool Unresolved = false;
    std::string_view FirstUnresolved;
};

// Evaluates the expression at the cursor and leaves the cursor after it (at ',', an unmatched ')' or ']',
// or the line end). Throws TAsmError for a malformed expression or a division by zero.
TValue EvaluateExpression(TCursor& cursor, TSymbolResolver& resolver);

// Reads a string literal ('...' or "...", the latter with C escapes) at the cursor into text.
void ReadStringLiteral(TCursor& cursor, std::string& text);

} // namespace kavroasm
