/*
 * Checks that error throws an ErrorException, that getMessage returns the bare text while what
 * adds the prefix "Error: ", and that the type can be caught as std::exception.
 */
#include "lib/error.h"

#include <gtest/gtest.h>

#include <string>

TEST(ErrorTest, ThrowsWithMessageAndPrefixedWhat) {
    try {
        error("abc");
        // Reached only if error returns, which callers rely on it never doing.
        FAIL() << "error returned";
    } catch (const ErrorException& ex) {
        EXPECT_EQ(ex.getMessage(), "abc");
        EXPECT_STREQ(ex.what(), "Error: abc");
    }
}

TEST(ErrorTest, EmptyMessageStillThrows) {
    try {
        error("");
        FAIL() << "error returned";
    } catch (const ErrorException& ex) {
        EXPECT_EQ(ex.getMessage(), "");
        EXPECT_STREQ(ex.what(), "Error: ");
    }
}

TEST(ErrorTest, CopyKeepsOwnWhatText) {
    const char* originalWhat = nullptr;
    ErrorException* original = new ErrorException("first");
    originalWhat = original->what();
    ErrorException copy = *original;
    // Compared while the original is still alive, since deleting it ends the life of the text this
    // pointer refers to.
    EXPECT_STREQ(originalWhat, "Error: first");
    delete original;
    // The copy's text must not point into the deleted original.
    EXPECT_STREQ(copy.what(), "Error: first");
    EXPECT_EQ(copy.getMessage(), "first");
}

TEST(ErrorTest, CaughtAsStdException) {
    try {
        error("deep");
    } catch (const std::exception& ex) {
        EXPECT_STREQ(ex.what(), "Error: deep");
        // Leaves the test on success, so the failure below runs only when nothing was thrown.
        return;
    }
    FAIL() << "not caught as std::exception";
}
