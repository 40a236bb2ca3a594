/*
 * Turns each console line into one handler call: the scanner, configured once and refilled per
 * line, gives up its first token as the lookup key and is then handed on, so the handler continues
 * where the loop stopped.
 */
#include "app/command_loop.h"

#include <iostream>

#include "lib/console_input.h"
#include "lib/error.h"
#include "lib/string_utils.h"

void runCommandLoop(const Map<std::string, CommandFn>& commandTable, SSModel& model) {
    TokenScanner scanner;
    configureFormulaScanner(scanner);
    std::cout << "Welcome to Cellvane.  Type \"help\" for list of commands." << std::endl;
    std::cout << std::endl;
    while (true) {
        std::string line = getLine("Enter command: ");
        // Replaces whatever the previous command left unread.
        scanner.setSource(line);
        std::string word;
        try {
            word = toLowerCase(trim(scanner.readToken()));
        } catch (const ErrorException& ex) {
            // A first word that cannot be scanned (an unterminated quote) is reported like
            // any bad input instead of ending the program.
            std::cout << "Error: " << ex.getMessage() << std::endl;
            continue;
        }
        // Keys match exactly, so table words must be lower case: a typed "HELP" becomes "help" and
        // is found.
        if (commandTable.containsKey(word)) {
            try {
                commandTable.get(word)(scanner, model);
            } catch (const ErrorException& ex) {
                std::cout << "Error in " << word << " command: " << ex.getMessage() << std::endl;
            }
        } else {
            std::cout << "Unrecognized command \"" << word
                      << "\". Type \"help\" for list of commands." << std::endl;
        }
    }
}
