// The program's exception types; every message is 8-bit CP1251 text, like all the program's own texts.
#pragma once

#include <stdexcept>
#include <string>

// Base of every error that the program raises itself.
class EKavroError : public std::runtime_error {
public:
    explicit EKavroError(const std::string& message) : std::runtime_error(message) { }
};

// A text that is not a valid number or colour.
class EConvertError : public EKavroError {
public:
    using EKavroError::EKavroError;
};

// A file that cannot be opened, read or written.
class EFileError : public EKavroError {
public:
    using EKavroError::EKavroError;
};

// A line or item index outside its list.
class EListError : public EKavroError {
public:
    using EKavroError::EKavroError;
};

// A broken internal invariant (a programming error).
class EAssertionFailed : public EKavroError {
public:
    using EKavroError::EKavroError;
};
