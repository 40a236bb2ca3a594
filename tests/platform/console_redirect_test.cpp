// The redirection of the standard streams, in a child process (POSIX only: it needs fork) so
// that the test's own standard streams stay as they are.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <iostream>
#include <string>

#include "platform/console_streambuf.h"
#include "platform/transport.h"
#include "tests/support/test_helpers.h"

namespace {

TEST(ConsoleRedirect, BindsInputAndOutputButNotStandardError) {
    // Raw pipes: a stand-in's reading thread would not survive the fork.
    int replies[2], requests[2], errors[2];
    ASSERT_EQ(pipe(replies), 0);
    ASSERT_EQ(pipe(requests), 0);
    ASSERT_EQ(pipe(errors), 0);
    const std::string answer = "result:typed\n";
    ASSERT_EQ(write(replies[1], answer.data(), answer.size()), (ssize_t)answer.size());
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(errors[1], 2);
        connectBackEnd(replies[0], requests[1]);
        redirectConsole();
        std::cerr << "to stderr" << std::flush;
        std::cout << "Prompt: ";
        std::string line;
        std::getline(std::cin, line);
        std::cout << line << std::endl;
        _exit(0);
    }
    close(requests[1]);
    close(errors[1]);
    std::string sent = test_helpers::readAll(requests[0]);
    std::string written = test_helpers::readAll(errors[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(sent,
              "PYMConsole.print(\"Prompt: \")\nPYMConsole.getLine()\n"
              "PYMConsole.print(\"typed\")\nPYMConsole.println()\n");
    EXPECT_EQ(written, "to stderr");
    for (int fd : {replies[0], replies[1], requests[0], errors[0]})
        close(fd);
}

}  // namespace
