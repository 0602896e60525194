// The error that ends the work on one source line, with the message that the diagnostic shows.
#pragma once

#include <stdexcept>
#include <string>

namespace kavro::assembler {

class AsmError : public std::runtime_error {
public:
    explicit AsmError(const std::string& message) : std::runtime_error(message) { }
};

} // namespace kavro::assembler
