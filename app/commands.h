#pragma once

#include <string>

#include "app/command_loop.h"
#include "lib/collections/map.h"
#include "lib/token_scanner.h"
#include "model/ss_model.h"

// The folder, relative to the working directory, in front of every name given to load and save.
extern const std::string SHEET_FOLDER;

// Inserts the seven commands: "help", "load", "save", "set", "get", "clear", "quit".
void defineCommands(Map<std::string, CommandFn>& commandTable);

// Prints each command's syntax left-justified in 22 columns and its description, then an empty
// line. Leaves standard output left-justified.
void helpCommand(TokenScanner& scanner, SSModel& model);

// Reads SHEET_FOLDER + the line's remaining tokens joined without blanks into the model and
// prints "Loaded file \"" + name + "\".". Fails with "The load command requires a file name.",
// "Cannot open the file named \"" + name + "\".", "Cannot read the file named \"" + name +
// "\"." when the name is anything but a regular file or a link to one (a folder, a FIFO, a
// device: never opened) or when reading fails before the end, or the reader's message. After
// any failure the sheet is as it was before the command (SSModel::readSheet).
void loadCommand(TokenScanner& scanner, SSModel& model);

// Writes the model to SHEET_FOLDER + the joined tokens and prints "Saved file \"" + name +
// "\".". The file (the one a symbolic link names) is saved as saveFile (os/file_save.h)
// saves it: an ordinary file is replaced by a new file written beside it, which takes its name
// only when everything was written and keeps its permissions; a file that cannot be replaced
// that way while keeping what it was (a second link, another owner, a read-only folder) is
// rewritten in place under a lock, with its old content put back if the write fails; a FIFO or
// a device is written as an ordinary open would. A failed save leaves an earlier file as it
// was. Fails with "The save command requires a file name.", "Cannot open the file named \"" +
// name + "\"." when the named file exists but may not be written, the new file cannot be
// created or another program's lock stays, or "Cannot write the file named \"" + name + "\"."
// when writing or replacing fails.
void saveCommand(TokenScanner& scanner, SSModel& model);

// set <cell> = <formula>. Fails with "The set command requires a cell name and a value.",
// "Invalid cell name " + name, "= expected." or the model's setCellFormula messages.
void setCommand(TokenScanner& scanner, SSModel& model);

// get <cell>: prints the cell report. Fails with "The get command requires a cell name." or
// "Invalid cell name " + name.
void getCommand(TokenScanner& scanner, SSModel& model);

// Empties the sheet; prints nothing.
void clearCommand(TokenScanner& scanner, SSModel& model);

// Prints the farewell line, waits three seconds, closes the graphics back end and ends the
// process with status 0. Does not return.
void quitCommand(TokenScanner& scanner, SSModel& model);
