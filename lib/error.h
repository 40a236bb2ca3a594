#pragma once

#include <exception>
#include <string>

// The one failure channel of the program: code that finds a failure calls error(message),
// which throws an ErrorException holding the message.
class ErrorException : public std::exception {
  public:
    // Holds exactly the given message (no prefix, no trailing line break).
    explicit ErrorException(std::string message);

    ~ErrorException() noexcept override;

    // "Error: " followed by the message; the pointer stays valid as long as this object exists.
    const char* what() const noexcept override;

    // A copy of the message as it was passed to error.
    virtual std::string getMessage() const;

  private:
    std::string message;
    std::string whatText;  // "Error: " + message, kept so what() can hand out a stable pointer
};

// Throws an ErrorException holding the message. Never returns.
[[noreturn]] void error(const std::string& message);
