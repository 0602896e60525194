// The error that ends the work on one source line, with the message that the diagnostic shows.
#pragma once

#include <stdexcept>
#include <string>

namespace kavroasm {

class TAsmError : public std::runtime_error {
public:
    explicit TAsmError(const std::string& message) : std::runtime_error(message) { }
};

} // namespace kavroasm
