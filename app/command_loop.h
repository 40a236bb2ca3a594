#pragma once

#include <string>

#include "lib/collections/map.h"
#include "lib/token_scanner.h"
#include "model/ss_model.h"

// A command handler: reads the rest of its command line from the scanner, which stands just
// behind the command word, and works on the model. Reports failure only through error().
using CommandFn = void (*)(TokenScanner& scanner, SSModel& model);

// Prints the welcome text, then forever reads a line with the prompt "Enter command: ", takes
// its first token folded to lower case as the command word and runs that word's handler from
// the table. A handler's ErrorException is printed as "Error in " + word + " command: " +
// message and the loop goes on; an unknown word prints the "Unrecognized command" line, and a
// first word that cannot be scanned prints "Error: " + the scanner's message. Never
// returns: the process ends inside a handler, through the back end, or through an error raised
// outside a handler (which propagates to the caller).
[[noreturn]] void runCommandLoop(const Map<std::string, CommandFn>& commandTable, SSModel& model);
