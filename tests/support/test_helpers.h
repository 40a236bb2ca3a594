#pragma once

// Small helpers that tests of every layer share. Header only, so that test folders that do not
// link test_support can use them too.

#include <string>

#include "lib/error.h"

namespace test_helpers {

// The message of the ErrorException the action throws, or "(no failure)" when it returns.
// Other exceptions pass through.
template <typename Action>
std::string failureOf(Action&& action) {
    try {
        action();
    } catch (const ErrorException& ex) {
        return ex.getMessage();
    }
    return "(no failure)";
}

}  // namespace test_helpers
