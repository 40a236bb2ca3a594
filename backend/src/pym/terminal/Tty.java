package pym.terminal;

import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.FileInputStream;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import java.util.EnumSet;
import org.jline.reader.EndOfFileException;
import org.jline.reader.LineReader;
import org.jline.reader.UserInterruptException;
import org.jline.terminal.Attributes;
import org.jline.terminal.Size;
import org.jline.terminal.Terminal;
import org.jline.terminal.impl.ExecPty;
import org.jline.terminal.impl.ExternalTerminal;
import org.jline.terminal.spi.Pty;
import org.jline.utils.InfoCmp;
import pym.wire.LockOrder;
import pym.wire.Wire;

/**
 * The controlling terminal with line editing. The terminal itself is put in raw mode for the
 * whole session through JLine's pseudo-terminal on /dev/tty (its settings and its size, see
 * pty), and JLine edits each typed line on it, passing the line on exactly as typed;
 * everything written to it goes through one lock, so that a picture drawn elsewhere on the
 * screen never lands inside one of JLine's updates. Keys are read only once they are there, so
 * that none is taken after the session has ended or while the terminal is given back
 * (giveBack, takeBack); end() gives the settings back for good. The settings change under the
 * same lock as the state they belong to (given back, ended), each change finished before the
 * next: a continuation racing the end never makes the terminal raw again once it is the
 * shell's, and no end returns before the settings are back.
 */
public final class Tty {
    private static final File DEVICE = new File("/dev/tty");

    public final Object lock = new Object();
    private final Wire wire;
    private final LockOrder locks;
    /** The line reader's output, held until it flushes. */
    private final Held held = new Held();
    /** Rows and columns when the terminal was opened; null when unknown. */
    int[] openedSize;
    private final OutputStream device;
    /** The terminal's settings and size. */
    private final Pty pty;
    /** The terminal's settings before this took it over, and those it has meanwhile. */
    private final Attributes savedSettings;
    private final Attributes rawSettings;
    private final Terminal terminal;
    private final LineReader reader;
    private volatile boolean ended;
    /** While the terminal is given back: nothing is written and no key is read. */
    private volatile boolean paused;
    /** Whether a line is being edited now. */
    private volatile boolean editing;
    /** Whether keys are handed to JLine: not before its terminal is set up. */
    private volatile boolean keysOpen;
    /** Run once, from the reading of keys, when the program has gone. */
    private volatile Runnable onInputEnd;
    /** Set when the program's requests have ended. */
    private volatile boolean inputEnded;

    /**
     * The terminal's keys, read only when there are some: a read that waits inside the system
     * would take the first key typed after the session ended or while it is suspended.
     */
    private final class Keys extends InputStream {
        private final FileInputStream device;
        private boolean toldEnd;
        /** Bytes read from the terminal and not yet handed on: block[taken, filled). */
        private final byte[] block = new byte[4096];
        private int taken;
        private int filled;

        Keys(FileInputStream device) {
            this.device = device;
        }

        @Override
        public int read() throws IOException {
            return next() ? block[taken++] & 0xFF : -1;
        }

        @Override
        public int read(byte[] b, int off, int len) throws IOException {
            if (len == 0) {
                return 0;
            }
            if (!next()) {
                return -1;
            }
            int n = Math.min(len, filled - taken);
            System.arraycopy(block, taken, b, off, n);
            taken += n;
            return n;
        }

        /**
         * Waits until there is a key to hand on; false at the end of the terminal's input. Keys
         * are read from the terminal in blocks (JLine's terminal takes them one at a time, and a
         * long paste would cost two system calls a byte), and those read before the terminal
         * was given back wait until it is taken back; none is handed on once the session ends.
         */
        private boolean next() throws IOException {
            while (true) {
                int n = 0;
                if (taken == filled) {
                    n = toldEnd || ended || paused || !keysOpen ? 0 : device.available();
                } else if (!paused && !ended) {
                    return true;
                }
                // The program gone (the end of its input seen, or this process handed to
                // another parent, which may be noticed here first): no key is taken.
                if (!toldEnd && (inputEnded || n > 0 && programGone())) {
                    toldEnd = true;
                    Runnable r = onInputEnd;
                    if (r != null) {
                        r.run();
                    }
                }
                if (n > 0 && !toldEnd) {
                    int got = device.read(block, 0, Math.min(block.length, n));
                    if (got < 0) {
                        return false;
                    }
                    taken = 0;
                    filled = got;
                    continue;
                }
                try {
                    Thread.sleep(KEY_POLL_MS);
                } catch (InterruptedException e) {
                    throw new java.io.InterruptedIOException();
                }
            }
        }
    }

    private static final long KEY_POLL_MS = 10;
    private static final String PASTE_MARK = "pym-paste-mark";
    private static final String REDRAW = "pym-redraw";
    private static final String REDRAW_RESIZED = "pym-redraw-resized";
    /** The program that started this process; -1 when it has none. */
    private static final long PROGRAM = parentPid();

    private static long parentPid() {
        return ProcessHandle.current().parent().map(ProcessHandle::pid).orElse(-1L);
    }

    /** Whether the program that started this process has gone (it has a new parent). */
    public static boolean programGone() {
        return PROGRAM != -1 && parentPid() != PROGRAM;
    }

    /**
     * Holds JLine's output until it flushes, then writes it whole under the terminal's lock; its
     * own lock is held meanwhile, so that two flushes from two threads (the line editing
     * thread, and one that has the line drawn again) reach the terminal in the order they came.
     */
    private final class Held extends OutputStream {
        private final ByteArrayOutputStream bytes = new ByteArrayOutputStream();

        @Override
        public void write(int b) {
            assert locks.mayTake(this);
            synchronized (this) {
                bytes.write(b);
            }
        }

        @Override
        public void write(byte[] b, int off, int len) {
            assert locks.mayTake(this);
            synchronized (this) {
                bytes.write(b, off, len);
            }
        }

        @Override
        public void flush() throws IOException {
            assert locks.mayTake(this);
            synchronized (this) {
                byte[] all = bytes.toByteArray();
                bytes.reset();
                writeRaw(all);
            }
        }
    }

    /**
     * The terminal whose settings and size are the pseudo-terminal's (saved: its settings
     * before this takes it over), its keys read from in and its output written to device, its
     * locks ranked in the session's order. open makes the session's; a test makes its own.
     */
    Tty(Wire wire, LockOrder locks, Pty pty, Attributes saved, FileInputStream in,
            OutputStream device, String type) throws IOException {
        this.wire = wire;
        this.locks = locks;
        locks.add(LockOrder.Rank.EDITOR, held);
        locks.add(LockOrder.Rank.TERMINAL, lock);
        locks.add(LockOrder.Rank.WRITES, queued);
        this.pty = pty;
        this.device = device;
        this.savedSettings = saved;
        this.rawSettings = raw(saved);
        pty.setAttr(rawSettings);
        terminal = new Settled("pym", type, new Keys(in), held, "UTF-8");
        // Typing while no line is asked for is neither echoed nor taken as a line.
        terminal.enterRawMode();
        int[] s = size();
        if (s != null) {
            terminal.setSize(new Size(s[1], s[0]));
            openedSize = s;
        }
        reader = editor(terminal);
        // Keys are processed from now on, in the settings just made.
        keysOpen = true;
    }

    /**
     * The line reader on the terminal: a line passed on exactly as typed, both forms of the
     * cursor keys, and a pasted text taken in without the marks a terminal may put around it.
     */
    static LineEditor editor(Terminal terminal) {
        // The typed line as it is: no history expansion ("!!") and no backslash handling, and a
        // line with an open quote or a backslash at its end is a whole line too.
        org.jline.reader.impl.DefaultParser parser = new org.jline.reader.impl.DefaultParser();
        parser.setEofOnUnclosedQuote(false);
        parser.setEofOnEscapedNewLine(false);
        LineEditor reader = new LineEditor(terminal, parser);
        reader.setOpt(LineReader.Option.DISABLE_EVENT_EXPANSION);
        reader.setOpt(LineReader.Option.INSERT_TAB);
        reader.setVariable(LineReader.BELL_STYLE, "none");
        // Both forms of the cursor keys, since keys typed ahead, before a line is asked for,
        // come in the form of the terminal's normal mode.
        String[][] keys = {
            {LineReader.UP_LINE_OR_HISTORY, "\033[A", "\033OA"},
            {LineReader.DOWN_LINE_OR_HISTORY, "\033[B", "\033OB"},
            {LineReader.FORWARD_CHAR, "\033[C", "\033OC"},
            {LineReader.BACKWARD_CHAR, "\033[D", "\033OD"},
            {LineReader.BEGINNING_OF_LINE, "\033[H", "\033OH", "\033[1~", "\033[7~"},
            {LineReader.END_OF_LINE, "\033[F", "\033OF", "\033[4~", "\033[8~"},
            {LineReader.DELETE_CHAR, "\033[3~"},
        };
        org.jline.keymap.KeyMap<org.jline.reader.Binding> main =
                reader.getKeyMaps().get(LineReader.MAIN);
        for (String[] k : keys) {
            for (int i = 1; i < k.length; i++) {
                main.bind(new org.jline.reader.Reference(k[0]), k[i]);
            }
        }
        // The marks a terminal may put around a paste (bracketed paste): the paste is taken in
        // as typed, without them.
        reader.getWidgets().put(PASTE_MARK, () -> true);
        reader.getWidgets().put(REDRAW, () -> redrawNow(terminal, reader, false));
        reader.getWidgets().put(REDRAW_RESIZED, () -> redrawNow(terminal, reader, true));
        main.bind(new org.jline.reader.Reference(PASTE_MARK), "\033[200~");
        main.bind(new org.jline.reader.Reference(PASTE_MARK), "\033[201~");
        return reader;
    }

    /**
     * JLine's terminal on the given streams, whose settings change only when they differ: the
     * line reader sets them as every line starts and ends, and the terminal's processing of a
     * key at that moment may find them half made (and end, taking all later keys with it).
     */
    static class Settled extends ExternalTerminal {
        /** The typed characters, read by the line reader; made before any key is processed. */
        private volatile TypedChars typed;

        Settled(String name, String type, InputStream in, OutputStream out, String encoding)
                throws IOException {
            super(name, type, in, out, encoding);
            typed = new TypedChars();
        }

        /** The typed characters, as the line reader reads them (see TypedChars). */
        @Override
        public TypedChars reader() {
            return typed;
        }

        /**
         * A byte read from the terminal, handled as JLine's own line discipline does (a signal
         * key raises its signal at once, line ends as the settings say, echo) and then handed
         * to the typed characters, which the line reader takes in without a pipe between.
         */
        @Override
        public void processInputByte(int c) throws IOException {
            if (attributes.getLocalFlag(Attributes.LocalFlag.ISIG)) {
                if (c == attributes.getControlChar(Attributes.ControlChar.VINTR)) {
                    raise(Signal.INT);
                    return;
                } else if (c == attributes.getControlChar(Attributes.ControlChar.VQUIT)) {
                    raise(Signal.QUIT);
                    return;
                } else if (c == attributes.getControlChar(Attributes.ControlChar.VSUSP)) {
                    raise(Signal.TSTP);
                    return;
                } else if (c == attributes.getControlChar(Attributes.ControlChar.VSTATUS)) {
                    raise(Signal.INFO);
                }
            }
            if (c == '\r') {
                if (attributes.getInputFlag(Attributes.InputFlag.IGNCR)) {
                    return;
                }
                if (attributes.getInputFlag(Attributes.InputFlag.ICRNL)) {
                    c = '\n';
                }
            } else if (c == '\n' && attributes.getInputFlag(Attributes.InputFlag.INLCR)) {
                c = '\r';
            }
            if (attributes.getLocalFlag(Attributes.LocalFlag.ECHO)) {
                processOutputByte(c);
                masterOutput.flush();
            }
            TypedChars t = typed;
            if (t != null) {
                t.add(c);
            }
        }

        @Override
        public void setAttributes(Attributes attr) {
            Attributes now = getAttributes();
            if (!(attr.getInputFlags().equals(now.getInputFlags())
                    && attr.getOutputFlags().equals(now.getOutputFlags())
                    && attr.getControlFlags().equals(now.getControlFlags())
                    && attr.getLocalFlags().equals(now.getLocalFlags())
                    && attr.getControlChars().equals(now.getControlChars()))) {
                super.setAttributes(attr);
            }
        }
    }

    /**
     * The terminal, raw, with a line reader; null when there is no usable terminal (none at
     * all, TERM unset or "dumb", or no stty).
     */
    public static Tty open(Wire wire, LockOrder locks) {
        String type = System.getenv("TERM");
        if (type == null || type.isEmpty() || type.equals("dumb")) {
            return null;
        }
        FileInputStream in = null;
        OutputStream out = null;
        Pty pty = null;
        Attributes saved = null;
        try {
            pty = pty();
            saved = pty.getAttr();
            in = new FileInputStream(DEVICE);
            out = new FileOutputStream(DEVICE);
            return new Tty(wire, locks, pty, saved, in, out, type);
        } catch (IOException | RuntimeException | Error e) {
            wire.warn("the terminal cannot be used for line editing: " + e);
            if (saved != null) {
                setQuietly(pty, saved);
            }
            closeQuietly(in);
            closeQuietly(out);
            return null;
        }
    }

    /**
     * JLine's pseudo-terminal on /dev/tty, which runs stty on it. JLine's system terminal wants
     * standard input to be the terminal (here it is the request pipe), and its JNA one reads
     * the settings without IEXTEN on Linux, so that putting them back would change them.
     */
    private static Pty pty() {
        return new ExecPty(DEVICE.getPath(), false) {};
    }

    /**
     * The settings of "stty raw -echo": every byte as typed, at once, nothing echoed, no
     * signal from a key (Ctrl-C and Ctrl-Z come as bytes, for the line reader), output as
     * written.
     */
    static Attributes raw(Attributes saved) {
        Attributes a = new Attributes(saved);
        a.setInputFlags(EnumSet.of(Attributes.InputFlag.IGNBRK, Attributes.InputFlag.BRKINT,
                Attributes.InputFlag.IGNPAR, Attributes.InputFlag.PARMRK,
                Attributes.InputFlag.INPCK, Attributes.InputFlag.ISTRIP,
                Attributes.InputFlag.INLCR, Attributes.InputFlag.IGNCR,
                Attributes.InputFlag.ICRNL, Attributes.InputFlag.IXON, Attributes.InputFlag.IXOFF,
                Attributes.InputFlag.IXANY, Attributes.InputFlag.IMAXBEL), false);
        a.setOutputFlag(Attributes.OutputFlag.OPOST, false);
        a.setLocalFlags(EnumSet.of(Attributes.LocalFlag.ICANON, Attributes.LocalFlag.ISIG,
                Attributes.LocalFlag.ECHO), false);
        a.setControlChar(Attributes.ControlChar.VMIN, 1);
        a.setControlChar(Attributes.ControlChar.VTIME, 0);
        return a;
    }

    /** Rows and columns of the terminal now; null when it cannot tell. */
    public int[] size() {
        try {
            Size s = pty.getSize();
            int rows = s.getRows();
            int columns = s.getColumns();
            return rows > 0 && columns > 0 ? new int[] {rows, columns} : null;
        } catch (IOException | RuntimeException e) {
            return null;
        }
    }

    /** Tells the line reader the size it has to edit in, and lets it draw the line again. */
    void resized(int rows, int columns) {
        terminal.setSize(new Size(columns, rows));
        // The screen was cleared: the line being edited is drawn whole again (the reader
        // learns the new size first, in the same step).
        redraw(true);
    }

    /** Calls the handler on every change of the terminal's size. */
    void onResize(Runnable handler) {
        onSignal("WINCH", handler);
    }

    /**
     * Calls the handler whenever the process gets the signal (named as kill names it), on a
     * thread the virtual machine starts for each signal. The handler takes no lock of the
     * session (see LockOrder.signalHandler): it hands its work on.
     */
    public void onSignal(String name, Runnable handler) {
        try {
            org.jline.utils.Signals.register(name, locks.signalHandler(name, handler));
        } catch (RuntimeException | Error e) {
            // Without the signal its default action stays.
        }
    }

    /**
     * Calls the handler whenever a key raises the signal (Ctrl-C, Ctrl-Z), on the thread that
     * reads the keys; as a signal's handler, it takes no lock of the session but hands its
     * work on.
     */
    public void onKeySignal(Terminal.Signal signal, Runnable handler) {
        Runnable h = locks.signalHandler(signal.name(), handler);
        terminal.handle(signal, s -> h.run());
    }

    /**
     * Runs the work on the terminal's signal thread, after all the work handed to it before.
     * The handlers of the terminal's signals (suspension, continuation, a new size) hand their
     * work here: the signal's own thread (a new one for each signal) never waits, and the work
     * of a storm of signals is done one at a time, in order, instead of on as many threads
     * racing for the model's lock.
     */
    public synchronized void later(Runnable work) {
        if (signalWork == null) {
            signalWork = java.util.concurrent.Executors.newSingleThreadExecutor(r -> {
                Thread t = new Thread(r, "terminal signals");
                t.setDaemon(true);
                return t;
            });
        }
        signalWork.execute(work);
    }

    /** Runs the work of the terminal's signals; made with the first signal. */
    private java.util.concurrent.ExecutorService signalWork;

    /**
     * Stops this process and sends the program that started it the signal (TSTP, or TTIN for
     * a session continued in the background), so that the program's shell sees the session
     * stopped and takes the terminal; the process is stopped soon after this returns. Not once
     * the program has gone: nobody would continue this process then.
     *
     * <p>A helper process stops this one and then watches it while it is stopped: should the
     * program go meanwhile (killed, say), it continues this process, which then ends. (When the
     * program is this process's group's last tie to its shell, the system itself sends the
     * group SIGHUP and SIGCONT as the program ends; the helper also covers a program that ends
     * just as this process stops, and groups that keep another tie.)
     */
    public void stopSession(String programSignal) {
        if (PROGRAM == -1 || programGone()) {
            return;
        }
        long self = ProcessHandle.current().pid();
        String watch = "be=" + self + "; program=" + PROGRAM + "; polls=0\n"
                + "kill -STOP $be || exit 0\n"
                + "kill -" + programSignal + " $program\n"
                // The back end's state and parent; once it is stopped, until it is continued.
                + "while read -r stat < /proc/$be/stat; do\n"
                + "  set -- ${stat##*')'}\n"
                + "  if [ \"$1\" = T ]; then\n"
                + "    polls=-1\n"
                + "    [ \"$2\" = \"$program\" ] || { kill -CONT $be; exit 0; }\n"
                + "  elif [ $polls -lt 0 ] || [ $polls -ge 25 ]; then\n"
                + "    exit 0\n"
                + "  else\n"
                + "    polls=$((polls + 1))\n"
                + "  fi\n"
                + "  sleep " + WATCH_SECONDS + "\n"
                + "done\n";
        try {
            new ProcessBuilder("sh", "-c", watch)
                    .redirectInput(ProcessBuilder.Redirect.from(new File("/dev/null")))
                    .redirectOutput(ProcessBuilder.Redirect.DISCARD)
                    .redirectError(ProcessBuilder.Redirect.DISCARD)
                    .start();
        } catch (IOException e) {
            wire.warn("cannot stop the session: " + e.getMessage());
        }
    }

    /** How often the helper of stopSession looks whether the program has gone. */
    private static final String WATCH_SECONDS = "0.2";

    /**
     * Whether this process is in the terminal's foreground; true when the system cannot tell
     * (no /proc).
     */
    public static boolean inForeground() {
        try {
            String stat = new String(java.nio.file.Files.readAllBytes(
                    java.nio.file.Paths.get("/proc/self/stat")), StandardCharsets.UTF_8);
            // After the name: state, parent, group, session, terminal, terminal's group.
            String[] f = stat.substring(stat.lastIndexOf(')') + 2).trim().split(" +");
            return f[2].equals(f[5]);
        } catch (IOException | RuntimeException e) {
            return true;
        }
    }

    public LineReader reader() {
        return reader;
    }

    /**
     * One edited line, shown after the prompt already printed at the cursor; null when the
     * user ended typing (Ctrl-D on an empty line, Ctrl-C): then the line is ended first, so
     * that whatever comes next starts on a line of its own.
     */
    public String readLine(String prompt) {
        try {
            // The reader draws the prompt itself, from the line's start. A layout from now on
            // leaves the prompt to it; one laid out before, which drew the prompt, is written
            // out first, so that the reader starts on the line that layout left the cursor on
            // and not after the prompt drawn there.
            assert locks.mayTake(lock);
            synchronized (lock) {
                editing = true;
            }
            try {
                drain();
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            }
            write("\r");
            return reader.readLine(prompt);
        } catch (UserInterruptException | EndOfFileException e) {
            write("\r\n");
            return null;
        } catch (RuntimeException e) {
            wire.warn("reading the terminal failed: " + e);
            write("\r\n");
            return null;
        } finally {
            editing = false;
        }
    }

    /** Whether a line is being edited (its prompt and text are on the screen). */
    public boolean editing() {
        return editing;
    }

    /** Draws the line being edited again, from the start of the cursor's row. */
    public void redrawLine() {
        redraw(false);
    }

    /**
     * Draws the line being edited again as one step of the reader's, so that it never falls
     * between the reader's own drawing (its first prompt, a key's echo): from the start of
     * the cursor's row, where the reader's idea of the cursor's column is then true whether
     * or not it drew on that row since the screen was laid out. resize: the reader takes the
     * terminal's new size first.
     */
    private void redraw(boolean resize) {
        try {
            reader.callWidget(resize ? REDRAW_RESIZED : REDRAW);
        } catch (IllegalStateException e) {
            // No line is being edited.
        } catch (RuntimeException e) {
            // A line starting or ending as the size changes: the reader has no display to
            // draw on, and the next line is drawn whole at the new size anyway.
        }
    }

    private static boolean redrawNow(Terminal terminal, LineReader reader, boolean resize) {
        // The reader forgets what it drew, so that it takes the new size (which reshapes what
        // it drew) and then draws the whole line once.
        terminal.puts(InfoCmp.Capability.carriage_return);
        reader.callWidget(LineReader.REDRAW_LINE);
        if (resize) {
            terminal.raise(Terminal.Signal.WINCH);
        }
        reader.callWidget(LineReader.REDISPLAY);
        return true;
    }

    /** Calls r, once, from the reading of keys as soon as the program has gone. */
    public void onInputEnd(Runnable r) {
        onInputEnd = r;
    }

    /** The program's requests have ended: no key is taken from now on. */
    public void inputEnded() {
        inputEnded = true;
    }

    /**
     * Writes text at the cursor; line ends go to the start of the next line. False when nothing
     * was written: the terminal is given back or its session over.
     */
    public boolean write(String text) {
        return writeRaw(text.replace("\n", "\r\n").getBytes(StandardCharsets.UTF_8));
    }

    /**
     * Writes bytes as they are, in one piece, from a thread of its own, in the order given: the
     * caller never waits for the terminal (a busy terminal would otherwise stretch a pause).
     */
    void writeLater(byte[] bytes) {
        assert locks.mayTake(queued);
        synchronized (queued) {
            if (writer == null) {
                writer = new Thread(this::writeLoop, "terminal writer");
                writer.setDaemon(true);
                writer.start();
            }
            queued.add(bytes);
            queued.notifyAll();
        }
    }

    /**
     * Waits until everything given to writeLater is written: a wait for the terminal writer,
     * which takes the terminal's lock, so never called with that lock held.
     */
    void drain() throws InterruptedException {
        assert locks.mayWaitFor(lock);
        assert locks.mayTake(queued);
        synchronized (queued) {
            while (!queued.isEmpty() || writing) {
                queued.wait(100);
            }
        }
    }

    /** As drain, but no longer than until the deadline (System.nanoTime()). */
    void drain(long deadline) throws InterruptedException {
        assert locks.mayWaitFor(lock);
        assert locks.mayTake(queued);
        synchronized (queued) {
            long left;
            while ((!queued.isEmpty() || writing) && (left = deadline - System.nanoTime()) > 0) {
                queued.wait(Math.max(1, Math.min(100, left / 1_000_000)));
            }
        }
    }

    private void writeLoop() {
        while (true) {
            byte[] next;
            assert locks.mayTake(queued);
            synchronized (queued) {
                while (queued.isEmpty()) {
                    try {
                        queued.wait();
                    } catch (InterruptedException e) {
                        return;
                    }
                }
                next = queued.poll();
                writing = true;
            }
            writeRaw(next);
            assert locks.mayTake(queued);
            synchronized (queued) {
                writing = false;
                queued.notifyAll();
            }
        }
    }

    /** What writeLater queued for the terminal writer, and the queue's lock. */
    final java.util.ArrayDeque<byte[]> queued = new java.util.ArrayDeque<>();
    private Thread writer;
    private boolean writing;

    /**
     * Writes bytes as they are (escape sequences included) in one piece; false when the terminal
     * is given back or its session over, and nothing was written.
     */
    boolean writeRaw(byte[] bytes) {
        assert locks.mayTake(lock);
        synchronized (lock) {
            if (ended || paused) {
                return false;
            }
            try {
                device.write(bytes);
                device.flush();
            } catch (IOException e) {
                // The terminal went away; the transcript still has the text.
            }
            if (written != null) {
                written.write(bytes, 0, bytes.length);
            }
            return true;
        }
    }

    /** A copy of what is written, when kept (see keepWritten); guarded by lock. */
    private ByteArrayOutputStream written;

    /** From now on a copy of every byte written to the terminal is kept, for takeWritten. */
    void keepWritten() {
        assert locks.mayTake(lock);
        synchronized (lock) {
            written = new ByteArrayOutputStream();
        }
    }

    /** The bytes written to the terminal since the last call (none unless kept). */
    byte[] takeWritten() {
        assert locks.mayTake(lock);
        synchronized (lock) {
            if (written == null) {
                return new byte[0];
            }
            byte[] b = written.toByteArray();
            written.reset();
            return b;
        }
    }

    /**
     * Gives the terminal back for a while (the session is being suspended): the bytes given
     * first, the cursor and function keys as the shell expects them, then the saved settings.
     * Until takeBack nothing is written and no key is read.
     */
    public void giveBack(String last) {
        assert locks.mayTake(lock);
        synchronized (lock) {
            if (ended || paused) {
                return;
            }
            writeRaw(bytes(last + KEYPAD_NORMAL));
            paused = true;
            setQuietly(pty, savedSettings);
        }
    }

    /**
     * Takes the terminal over again after giveBack; not once the session has ended, when the
     * terminal stays the shell's.
     */
    public void takeBack() {
        assert locks.mayTake(lock);
        synchronized (lock) {
            if (ended || !paused) {
                return;
            }
            setQuietly(pty, rawSettings);
            paused = false;
        }
    }

    /**
     * Gives the terminal back as it was: the bytes given first, then the saved settings. While
     * it is given back already (the session suspended), it is the shell's: nothing is written
     * and its settings stay as they are. Returns once the settings are back, whoever called
     * first: the process may end as soon as any call has returned.
     */
    public void end(String last) {
        assert locks.mayTake(lock);
        synchronized (lock) {
            if (ended) {
                return;
            }
            if (!paused) {
                writeRaw(bytes(last + KEYPAD_NORMAL));
                setQuietly(pty, savedSettings);
            }
            ended = true;
        }
    }

    /**
     * The cursor keys and keypad as a shell expects them, since the line reader turns on their
     * application mode while a line is edited.
     */
    private static final String KEYPAD_NORMAL = "\033[?1l\033>";

    private static byte[] bytes(String s) {
        return s.getBytes(StandardCharsets.UTF_8);
    }

    /** Sets the terminal's settings; one that cannot be set is left as it is. */
    private static void setQuietly(Pty pty, Attributes settings) {
        try {
            pty.setAttr(settings);
        } catch (IOException | RuntimeException e) {
            // The terminal has gone; the program puts back the settings it noted.
        }
    }

    private static void closeQuietly(java.io.Closeable c) {
        if (c != null) {
            try {
                c.close();
            } catch (IOException e) {
                // Nothing to give back.
            }
        }
    }
}
