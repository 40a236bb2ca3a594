#pragma once

// Every request the program can send, as the program itself sends it: each operation of the
// catalogue (the Platform members and the three console functions) is called once against
// pipes of this harness, which record the line it wrote and whether it then waited for a
// result. Tests use this instead of restating the catalogue, so that the back end can be
// checked against what the program really does.

#include <string>
#include <vector>

struct ProgramRequest {
    std::string operation;  // the member or function called, e.g. "getGLabelSize"
    std::string line;       // the request line it sent, without the line end
    bool waits = false;     // whether it read one result line after sending
};

// In catalogue order; the operation that sends nothing (setWindowVisible) is left out. The
// objects named are stand-ins (their ids are made-up addresses), the timer is created and
// started before the event requests, and GWindow.exitGraphics comes last.
std::vector<ProgramRequest> everyProgramRequest();

// The request name of a line: the text before its "(".
std::string requestName(const std::string& line);
