#pragma once

// Every request the program can send, as the program itself sends it: each operation of the
// catalogue (the Platform members and the three console functions) is called once against a
// back end that answers nothing (SilentBackEnd, in_process_back_end.h), which records the line
// it wrote and whether it then waited for a result. Each call records the arguments it was
// given, so that tests can check the lines against the calls and the back end against what the
// program really sends, without restating how a line is built. Which names those lines carry is
// the program's own table (programRequestNames, platform.h): tests require that the calls here
// send each of its names once, so an operation missing here does not go unnoticed.

#include <string>
#include <vector>

// One argument of a call as its caller passed it, in the form the request line should carry
// it: kind 'i' an id (as idText gives it), 'n' a number (as a default stream writes it), 'b' a
// truth value ("true" or "false"), 't' a text (unchanged; the line has it raw or quoted).
struct PassedArgument {
    char kind;
    std::string value;
};

struct ProgramRequest {
    std::string operation;                  // the member or function called, "getGLabelSize"
    std::string line;                       // the request line it sent, without the line end
    bool waits = false;                     // whether it read one result line after sending
    std::vector<PassedArgument> arguments;  // what the call was given, in order
};

// In catalogue order; the operation that sends nothing (setWindowVisible) is left out. The
// objects named are stand-ins (their ids are made-up addresses), the timer is created and
// started before the event requests, and GWindow.exitGraphics comes last. Every text that a
// request sends quoted holds a double quote and a line break here, so that sending it raw
// would break its line.
std::vector<ProgramRequest> everyProgramRequest();

// The request name of a line: the text before its "(".
std::string requestName(const std::string& line);
