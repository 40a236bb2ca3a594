/*
 * Builds both texts of an ErrorException once, at construction, and throws it from error().
 */
#include "lib/error.h"

#include <utility>

// whatText reads the member because the parameter has already been moved from.
ErrorException::ErrorException(std::string message)
    : message(std::move(message)), whatText("Error: " + this->message) {}

ErrorException::~ErrorException() noexcept = default;

const char* ErrorException::what() const noexcept {
    return whatText.c_str();
}

std::string ErrorException::getMessage() const {
    return message;
}

void error(const std::string& message) {
    throw ErrorException(message);
}
