#pragma once

#include <exception>
#include <string>
#include <utility>

namespace ravelin {

// The error classes of the program. A run ends by one of these leaving it;
// the front end shows Message() (EAbort shows nothing).
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}

    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// A field text that is not an integer.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// The text view refused a line (its capacity is reached).
class EOutOfResources : public Exception {
public:
    using Exception::Exception;
};

// Ends an operation silently: the error display shows nothing for it.
class EAbort : public Exception {
public:
    using Exception::Exception;
};

} // namespace ravelin
