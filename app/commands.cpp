#include "app/commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <vector>

#include "graphics/window.h"
#include "lib/error.h"
#include "lib/string_utils.h"

const std::string SHEET_FOLDER = "spreadsheets/";

namespace {

const double QUIT_PAUSE_MS = 3000;
const int HELP_COLUMN_WIDTH = 22;

struct CommandEntry {
    const char* word;
    CommandFn handler;
    const char* syntax;
    const char* description;
};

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
    std::string name = SHEET_FOLDER;
    while (scanner.hasNextToken()) {
        name += scanner.readToken();
    }
    return name;
}

// A new, empty file beside path (same folder, so that a rename replaces path in one step);
// returns its name, or the empty text when it cannot be created.
std::string createFileBeside(const std::string& path) {
    std::vector<char> pattern(path.begin(), path.end());
    const std::string suffix = ".XXXXXX";
    pattern.insert(pattern.end(), suffix.begin(), suffix.end());
    pattern.push_back('\0');
    int fd = mkstemp(pattern.data());
    if (fd < 0)
        return "";
    // mkstemp makes the file private. It takes the permissions of the file it will replace, as
    // rewriting that file in place would keep them, or else those a newly created file gets.
    struct stat existing;
    mode_t mode;
    if (stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        mode = existing.st_mode & 0777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);
    close(fd);
    return std::string(pattern.data());
}

}  // namespace

void defineCommands(Map<std::string, CommandFn>& commandTable) {
    for (const CommandEntry& entry : COMMANDS) {
        commandTable.put(entry.word, entry.handler);
    }
}

void helpCommand(TokenScanner&, SSModel&) {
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
    std::ifstream in(fileName);
    if (!in.is_open())
        error("Cannot open the file named \"" + fileName + "\".");
    // A name that opens but cannot be read at all (a folder) fails before the sheet is cleared.
    in.peek();
    if (in.bad())
        error("Cannot read the file named \"" + fileName + "\".");
    model.readSheet(in);
    // A read that failed (rather than reaching the end) must not pass for a complete load.
    if (in.bad())
        error("Cannot read the file named \"" + fileName + "\".");
    std::cout << "Loaded file \"" << fileName << "\"." << std::endl;
}

void saveCommand(TokenScanner& scanner, SSModel& model) {
    if (!scanner.hasNextToken())
        error("The save command requires a file name.");
    std::string fileName = readFileName(scanner);
    // The new file replaces the old one by renaming, which the old file's own permissions do
    // not govern; an existing file that may not be written is refused as opening it would be.
    if (faccessat(AT_FDCWD, fileName.c_str(), F_OK, AT_EACCESS) == 0 &&
        faccessat(AT_FDCWD, fileName.c_str(), W_OK, AT_EACCESS) != 0)
        error("Cannot open the file named \"" + fileName + "\".");
    // A symbolic link is saved through, as writing the file in place would: the file it names
    // is the one replaced, and the link stays.
    std::string target = fileName;
    struct stat link;
    if (lstat(fileName.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (char* resolved = realpath(fileName.c_str(), nullptr)) {
            target = resolved;
            std::free(resolved);
        }
    }
    std::string tempName = createFileBeside(target);
    if (tempName.empty())
        error("Cannot open the file named \"" + fileName + "\".");
    std::ofstream out(tempName);
    bool written = false;
    if (out.is_open()) {
        model.writeSheet(out);
        out.flush();
        out.close();
        written = !out.fail();
    }
    if (!written || std::rename(tempName.c_str(), target.c_str()) != 0) {
        std::remove(tempName.c_str());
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
    pause(QUIT_PAUSE_MS);
    exitGraphics();
}
