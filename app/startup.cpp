#include "app/startup.h"

#include <iostream>
#include <memory>

#include "app/command_loop.h"
#include "app/commands.h"
#include "lib/collections/map.h"
#include "lib/error.h"
#include "lib/file_utils.h"
#include "model/ss_model.h"
#include "os/os_console.h"
#include "os/os_process.h"
#include "platform/console_streambuf.h"
#include "platform/event_decoding.h"
#include "platform/transport.h"
#include "view/ss_view.h"

namespace {

// Writes the failure to standard error and shows it in a message box; returns the exit status.
int reportFatalError(const ErrorException& ex) {
    std::string text = "Error: " + ex.getMessage();
    std::cerr << text << std::endl;
    showErrorBox(text, "Error!");
    return 1;
}

// A back end that ended without giving the terminal back (killed, crashed) leaves it to the
// program, whose message must then land on a terminal that shows it.
void restoreTerminalBeforeFailing(const std::string& message) {
    (void)message;
    restoreTerminalIfLeft();
}

// The typed lines may come from standard input and the session's text go to standard output,
// and failures are told on standard error: the program runs only with all three open. Checked
// before anything is opened, since the next file or pipe opened would take the closed number
// and be taken for that stream.
void requireStandardStreams() {
    static const char* const STREAMS[] = {"input", "output", "error"};
    int closed = osClosedStandardDescriptor();
    if (closed >= 0) {
        error(std::string("Standard ") + STREAMS[closed] +
              " is closed; the program needs it open (for instance to /dev/null)");
    }
}

}  // namespace

int runApplication() {
    // The program ends from inside the loop without destroying these; they are released only
    // when an error escapes.
    Map<std::string, CommandFn> commandTable;
    defineCommands(commandTable);
    std::unique_ptr<SSView> view(new SSView());
    std::unique_ptr<SSModel> model(new SSModel(SSView::NUM_ROWS, SSView::NUM_COLS, view.get()));
    runCommandLoop(commandTable, *model);
}

int startProgram(int argc, char** argv) {
    setProgramName(argc > 0 ? stripExtension(getFileNamePart(argv[0])) : "");
    // A failure before the application runs is shown the same way as one from inside it.
    try {
        requireStandardStreams();
        noteTerminalState();
        setFatalHandler(restoreTerminalBeforeFailing);
        startBackEnd();
        installEventDecoder();
    } catch (const ErrorException& ex) {
        return reportFatalError(ex);
    }
    handOnTerminalSignals(backEndProcessId());
    // The console buffer stays installed until the process ends, so late flushes still find it.
    redirectConsole();
    hideConsoleWindow();
    try {
        return runApplication();
    } catch (const ErrorException& ex) {
        int status = reportFatalError(ex);
        // The back end gives the terminal back as it ends; the shell gets it after that.
        std::cout.flush();
        awaitBackEndEnd(BACK_END_END_WAIT_MS);
        restoreTerminalIfLeft();
        return status;
    }
}
