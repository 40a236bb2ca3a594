#pragma once

#include <streambuf>
#include <string>

// The stream buffer that binds the standard streams to the back end's console. Written text
// is collected in a 1024-character put area and sent when the area is full or the stream is
// flushed: each "\n" ends one "PYMConsole.print(" request (sent even for an empty text) and
// is followed by "PYMConsole.println()"; a trailing partial line costs one print request.
// A read that needs characters asks for one typed line with "PYMConsole.getLine()" and hands
// it out with "\n" added; the buffer never reports end of file.
//
// A typed line of 1023 or more characters does not fit. It is refused with the message
// "String too long", which the user sees in the console as one line; the line is dropped, the
// prompt it answered (the text shown since the last line end) is shown again, and the buffer
// asks for the next line, so the reading stream stays usable. Any other failure of the wait
// for a line (an event line that does not decode) is shown the same way, without the prompt.
class ConsoleStreambuf : public std::streambuf {
  public:
    // Empty get area and the whole output buffer as put area; sends nothing.
    ConsoleStreambuf();

    // Sends nothing: text still collected is not flushed.
    ~ConsoleStreambuf() override;

    ConsoleStreambuf(const ConsoleStreambuf&) = delete;
    ConsoleStreambuf& operator=(const ConsoleStreambuf&) = delete;

  protected:
    int_type overflow(int_type ch) override;
    int_type underflow() override;
    int sync() override;

  private:
    static const int BUFFER_SIZE = 1024;

    char inBuffer[BUFFER_SIZE];
    char outBuffer[BUFFER_SIZE];
    // The text sent since the last line end: the prompt that a line read next answers.
    std::string openLine;
};

// Creates one ConsoleStreambuf and installs it as the buffer of std::cin and then of
// std::cout (std::cerr stays as it is). The buffer is never destroyed, so the flush of
// std::cout at process end still finds it. Call after the back end is started.
void redirectConsole();
