#include "app/commands.h"

#include <iomanip>
#include <iostream>
#include <utility>

#include "graphics/window.h"
#include "lib/error.h"
#include "lib/string_utils.h"
#include "os/file_save.h"
#include "platform/platform.h"

const std::string SHEET_FOLDER = "spreadsheets/";

namespace {

const double QUIT_PAUSE_MS = 3000;
// The longest syntax, "set <cell> = <value>", has 20 characters, so 22 leaves two blanks; an entry
// longer than the column would push its description out of line.
const int HELP_COLUMN_WIDTH = 22;

struct CommandEntry {
    const char* word;
    CommandFn handler;
    const char* syntax;
    const char* description;
};

// Words must be lower case, because the loop folds typed words before the lookup; the order here
// is the order of the menu.
const CommandEntry COMMANDS[] = {
    {"help", helpCommand, "help", "Print this menu of commands"},
    {"load", loadCommand, "load <filename>", "Read named file into spreadsheet"},
    {"save", saveCommand, "save <filename>", "Save current spreadsheet to named file"},
    {"set", setCommand, "set <cell> = <value>",
     "Set cell to value. Value can be \"string\" or formula"},
    {"get", getCommand, "get <cell>", "Print contents of cell"},
    {"clear", clearCommand, "clear", "Clears the spreadsheet"},
    {"quit", quitCommand, "quit", "Quit the program"},
};

// SHEET_FOLDER followed by every remaining token of the line, joined with nothing between.
std::string readFileName(TokenScanner& scanner) {
    // Callers make sure a token remains, otherwise the result would be the bare folder. Letter
    // case is kept, and "my file" becomes "spreadsheets/myfile".
    std::string name = SHEET_FOLDER;
    while (scanner.hasNextToken()) {
        name += scanner.readToken();
    }
    return name;
}

}  // namespace

void defineCommands(Map<std::string, CommandFn>& commandTable) {
    for (const CommandEntry& entry : COMMANDS) {
        commandTable.put(entry.word, entry.handler);
    }
}

void helpCommand(TokenScanner&, SSModel&) {
    // Left alignment persists on the stream, but setw covers only the next output, so it is
    // repeated for each row.
    std::cout << std::left;
    for (const CommandEntry& entry : COMMANDS) {
        std::cout << std::setw(HELP_COLUMN_WIDTH) << entry.syntax << entry.description << std::endl;
    }
    std::cout << std::endl;
}

void loadCommand(TokenScanner& scanner, SSModel& model) {
    if (!scanner.hasNextToken())
        error("The load command requires a file name.");
    std::string fileName = readFileName(scanner);
    // Only a regular file (or a link to one) is read: opening a FIFO would wait for a writer,
    // and a device may never end. Either fails before the sheet is cleared.
    if (getPlatform()->fileExists(fileName) && !getPlatform()->isFile(fileName))
        error("Cannot read the file named \"" + fileName + "\".");
    // The file, and its lock against a save that rewrites it in place, is held only while it
    // is read: its lines are checked then, and the sheet is changed and shown afterwards.
    bool unreadable = false;
    SSModel::StagedSheet sheet = [&] {
        InputFile file(fileName);
        if (!file.isOpen())
            error("Cannot open the file named \"" + fileName + "\".");
        std::istream& in = file.stream();
        // A name that opens but cannot be read at all fails before the sheet is cleared.
        in.peek();
        if (in.bad())
            error("Cannot read the file named \"" + fileName + "\".");
        SSModel::StagedSheet staged = model.stageSheet(in);
        unreadable = in.bad();
        return staged;
    }();
    try {
        model.applySheet(std::move(sheet));
    } catch (const ErrorException&) {
        // A read that failed before the end (the sheet is back as it was) is told as such.
        if (unreadable)
            error("Cannot read the file named \"" + fileName + "\".");
        throw;
    }
    std::cout << "Loaded file \"" << fileName << "\"." << std::endl;
}

void saveCommand(TokenScanner& scanner, SSModel& model) {
    if (!scanner.hasNextToken())
        error("The save command requires a file name.");
    std::string fileName = readFileName(scanner);
    switch (saveFile(fileName, [&model](std::ostream& out) { model.writeSheet(out); })) {
        case SaveOutcome::SAVED:
            break;
        case SaveOutcome::OPEN_FAILED:
            error("Cannot open the file named \"" + fileName + "\".");
        case SaveOutcome::WRITE_FAILED:
            error("Cannot write the file named \"" + fileName + "\".");
    }
    std::cout << "Saved file \"" << fileName << "\"." << std::endl;
}

void setCommand(TokenScanner& scanner, SSModel& model) {
    if (!scanner.hasNextToken())
        error("The set command requires a cell name and a value.");
    std::string name = toUpperCase(scanner.readToken());
    if (!model.isValidCellName(name))
        error("Invalid cell name " + name);
    // Consuming the "=" leaves the scanner at the formula: for "set a1 = 5" the name is A1 and
    // setCellFormula starts reading at 5.
    if (scanner.readToken() != "=")
        error("= expected.");
    model.setCellFormula(name, scanner);
}

void getCommand(TokenScanner& scanner, SSModel& model) {
    if (!scanner.hasNextToken())
        error("The get command requires a cell name.");
    std::string name = toUpperCase(scanner.readToken());
    if (!model.isValidCellName(name))
        error("Invalid cell name " + name);
    model.printCellReport(name);
}

void clearCommand(TokenScanner&, SSModel& model) {
    model.clearSheet();
}

void quitCommand(TokenScanner&, SSModel&) {
    std::cout << "Thanks for using Cellvane.  "
              << "Closing window in " << QUIT_PAUSE_MS / 1000 << " "
              << "seconds...." << std::endl;
    // endl has already flushed the farewell, so it is out before the wait begins.
    pause(QUIT_PAUSE_MS);
    exitGraphics();
}
