// Evaluation of the expressions of the source: numbers, characters, symbols, '$' and the operators.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "text_scan.h"

namespace kavro::assembler {

// Where an expression finds the values of the names it meets.
class SymbolResolver {
public:
    virtual ~SymbolResolver() = default;
    // The value of a symbol, or nothing when it is not (yet) defined.
    virtual std::optional<std::int32_t> lookup(std::string_view name) = 0;
    virtual std::int32_t currentAddress() = 0;
};

struct Value {
    std::int32_t value = 0;
    // A symbol of the expression was not defined: the value is a stand-in (0) until a later pass.
    bool unresolved = false;
    std::string_view firstUnresolved;
};

// Evaluates the expression at the cursor and leaves the cursor after it (at ',', an unmatched ')' or ']',
// or the line end). Throws AsmError for a malformed expression or a division by zero.
Value evaluateExpression(Cursor& cursor, SymbolResolver& resolver);

// Reads a string literal ('...' or "...", the latter with C escapes) at the cursor into text.
void readStringLiteral(Cursor& cursor, std::string& text);

} // namespace kavro::assembler
