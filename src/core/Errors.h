#pragma once
// Errors that end the running command and reach the user as their text.

#include <stdexcept>
#include <string>

// A text that should hold a number or a date-time does not.
class EConvertError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A file could not be opened, read or written.
class EInOutError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};
