package pym.session;

import pym.console.Console;
import pym.wire.Failure;
import pym.wire.Request;
import pym.wire.RequestType;

/** The requests of the console, and the file dialog. */
public enum ConsoleRequests implements RequestType<Session> {
    CLEAR("PYMConsole.clear", "", 0),
    SET_FONT("PYMConsole.setFont", "W", 0),
    SET_SIZE("PYMConsole.setSize", "DD", 0),
    PRINT("PYMConsole.print", "S", 0),
    PRINTLN("PYMConsole.println", "", 0),
    GET_LINE("PYMConsole.getLine", "", WAITS | MAY_BLOCK),
    OPEN_FILE_DIALOG("File.openFileDialog", "SWW", WAITS | MAY_BLOCK);

    private final Form form;

    ConsoleRequests(String name, String kinds, int flags) {
        form = new Form(name, kinds, flags);
    }

    @Override
    public Form form() {
        return form;
    }

    @Override
    public boolean answersAtOnce(Session s, Request r) {
        return this == GET_LINE && s.console().lineReady();
    }

    @Override
    public String handle(Session s, Request r) throws Failure, InterruptedException {
        Console c = s.console();
        return switch (this) {
            case CLEAR -> {
                c.clear();
                yield null;
            }
            case SET_FONT -> {
                c.setFont(r.raw(0));
                yield null;
            }
            case SET_SIZE -> {
                c.setSize(r.real(0), r.real(1));
                yield null;
            }
            case PRINT -> {
                c.print(r.bytes(0));
                yield null;
            }
            case PRINTLN -> {
                c.println();
                yield null;
            }
            case GET_LINE -> {
                s.promptAsked();
                byte[] line;
                s.idle.waitingForLine();
                try {
                    line = c.readLine();
                } finally {
                    s.idle.lineCame();
                }
                if (line == null) {
                    if (!s.inputEnded()) {
                        // No more can be typed: as if the user closed the last window.
                        s.lastWindowClosed();
                    }
                    yield null;
                }
                s.wire.resultBytes(line);
                yield null;
            }
            case OPEN_FILE_DIALOG -> s.desktop.chooseFile(r.text(0), r.raw(1), r.raw(2));
        };
    }
}
