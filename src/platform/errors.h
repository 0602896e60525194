// The program's exception types; every message is 8-bit CP1251 text, like all the program's own texts.
#pragma once

#include <stdexcept>
#include <string>

namespace kavro::platform {

// Base of every error that the program raises itself.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) { }
};

// A text that is not a valid number or colour.
class ConversionError : public Error {
public:
    using Error::Error;
};

// A file that cannot be opened, read or written.
class FileError : public Error {
public:
    using Error::Error;
};

// A line or item index outside its list.
class IndexError : public Error {
public:
    using Error::Error;
};

// A broken internal invariant (a programming error).
class InvariantError : public Error {
public:
    using Error::Error;
};

} // namespace kavro::platform
