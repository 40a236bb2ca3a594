#pragma once

#include <fstream>
#include <map>
#include <string>
#include <vector>

// A back end for tests that keeps the program's side of the back-end contract without any
// display: it records every request line, answers every request that waits for a result,
// plays typed console lines from a script and emits event lines on cue. Usable in-process
// (in_process_back_end.h) or as the standalone executable named "java" (see README.md).

// Fixed metrics, whatever the font.
namespace scripted {
const int CHAR_WIDTH = 7;    // every character (UTF-8 sequence or lone byte such as 0xC9)
const int LINE_HEIGHT = 15;  // height of every label
const int FONT_ASCENT = 11;
const int FONT_DESCENT = 3;
const int SCREEN_WIDTH = 1920;
const int SCREEN_HEIGHT = 1080;
const int IMAGE_WIDTH = 100;  // every image
const int IMAGE_HEIGHT = 80;
const int INTERACTOR_HEIGHT = 24;

// Number of characters in a text: bytes that are not UTF-8 continuation bytes (0x80..0xBF).
int characterCount(const std::string& text);

// The width a label of that text has: CHAR_WIDTH per character.
int labelWidth(const std::string& text);
}  // namespace scripted

// One thing the back end does on its own: write a line or die.
struct ScriptStep {
    enum Kind {
        TYPED,  // answer a "PYMConsole.getLine()" with this text
        EVENT,  // write "event:" + text
        LINE,   // write text as a line of its own (neither result nor event, unless it says so)
        CLOSE,  // write "event:lastWindowClosed"; the script is over
        DIE,    // close both pipes at once without answering anything more
        HOLD,   // answer nothing more, but go on reading, as a back end that has hung
    };
    Kind kind;
    std::string text;
};

// What the back end plays. Steps run in order whenever the program waits for a typed line
// (or for an event); triggers run when a given request arrives.
class BackEndScript {
  public:
    // Reads the file format of README.md. Fails (std::runtime_error) on an unknown directive.
    static BackEndScript parse(const std::string& text);

    BackEndScript& typed(const std::string& line);     // next typed line
    BackEndScript& event(const std::string& payload);  // event line before the next typed one
    BackEndScript& line(const std::string& text);      // other line before the next typed one
    BackEndScript& close();                            // lastWindowClosed instead of a line
    BackEndScript& die();                              // die instead of the next typed line

    // Runs the step when the occurrence-th request named requestName arrives (counting from 1),
    // before that request is answered. The name "start" means: at start-up, before anything is
    // read. Steps of the same request run in the order they were added.
    BackEndScript& on(const std::string& requestName, ScriptStep step, int occurrence = 1);

    // Answers every waiting request named requestName with "result:" + text instead of the
    // built-in answer.
    BackEndScript& answer(const std::string& requestName, const std::string& text);

    // Ends every line the back end writes with "\r\n" instead of "\n".
    BackEndScript& crlf();

  private:
    friend class ScriptedBackEnd;

    struct Trigger {
        std::string requestName;
        int occurrence;
        ScriptStep step;
    };

    std::vector<ScriptStep> steps;
    std::vector<Trigger> triggers;
    std::map<std::string, std::string> answers;
    bool useCrlf = false;
};

// The back end's state and answers, independent of how bytes reach it.
class ScriptedBackEnd {
  public:
    explicit ScriptedBackEnd(BackEndScript script = BackEndScript());

    // Files that receive the console transcript and the request log as they grow (truncated
    // when set). Optional.
    void setTranscriptFile(const std::string& path);
    void setRequestLogFile(const std::string& path);

    // The bytes to write at start-up (the "start" triggers).
    std::string start();

    // Records one request line (without its line end) and returns the bytes to write back:
    // triggered lines, then the answer of a waiting request.
    std::string handle(const std::string& requestLine);

    // True once the back end has died (a DIE step) or has given up after the last window
    // closed; it then answers nothing more and its pipes should be closed.
    bool isDead() const { return dead; }

    // Every request line so far, in arrival order.
    const std::vector<std::string>& requests() const { return requestLines; }

    // The console as the user saw it: printed text, line ends, and every typed line followed
    // by "\n" (as echoed when typed).
    const std::string& transcript() const { return consoleText; }

    // True once "event:lastWindowClosed" has been written.
    bool windowClosed() const { return closed; }

    // Serves a program over file descriptors until the end of the request stream or death.
    // Returns false when the back end died.
    bool serve(int requestFd, int replyFd);

  private:
    void runStep(const ScriptStep& step, std::string& out);
    void writeLine(std::string& out, const std::string& line) const;
    std::string answerFor(const std::string& name, const std::vector<std::string>& args,
                          std::string& out);
    void typedLine(std::string& out, bool closedBefore);
    void waitForEvent(std::string& out, bool closeWhenNone);
    void appendTranscript(const std::string& text);

    BackEndScript script;
    size_t nextStep = 0;
    std::map<std::string, int> requestCounts;
    std::vector<std::string> requestLines;
    std::string consoleText;
    bool closed = false;
    bool dead = false;
    bool holding = false;

    std::map<std::string, std::string> labels;  // label or interactor text by id
    std::map<std::string, bool> selected;
    std::map<std::string, int> sliderValues;
    std::map<std::string, int> fieldColumns;
    std::map<std::string, std::string> fieldTexts;
    std::map<std::string, std::vector<std::string>> chooserItems;
    std::map<std::string, std::string> chooserSelection;
    std::map<std::string, std::string> interactorKinds;

    std::ofstream transcriptFile;
    std::ofstream requestLogFile;
};

// Splits a request line into its name (before the first "(") and its arguments: quoted
// arguments are decoded (letter escapes, "\\", octal escapes), others taken as written.
void parseRequestLine(const std::string& line, std::string& name, std::vector<std::string>& args);
