#pragma once

#include <string>

// The connection to the graphics back end: two pipes, one text line per request and per
// reply. Everything here runs on the program's single thread.
//
// A failed connection never hangs and never dies silently: when the back end cannot be
// started, when a read meets the end of the pipe or fails, or when a write fails, the fatal
// handler receives one line naming what happened (and the last line the back end printed that
// was neither a result nor an event, when there is one). The default handler writes that line
// to standard error, shows it in the system's message box (showErrorBox, on Windows, captioned
// "Error!" as the top-level handler's box) and ends the process with status 1.

// The running program's file name without directory and extension; empty until set.
// startBackEnd passes it to the back end as its last command-line word.
void setProgramName(const std::string& name);
const std::string& getProgramName();

// Creates both pipes and starts "java -jar pym.jar " + getProgramName(), split at blanks, the
// first word looked up on PATH. The back end's standard input is the read end of the request
// pipe, its standard output and standard error the write end of the reply pipe; it gets the
// program's environment and working directory. The program's copies of the back end's ends
// are closed after the start and the program's own ends are close-on-exec. SIGPIPE is ignored
// from here on, so a write to a dead back end is reported, not fatal by signal.
// The back end also gets the program's own standard input and output (osSpawnHandingOnConsole),
// so that it can take typed lines from a pipe or file and write the session to standard output.
// Fails with "Can't create fromPYM" / "Can't create toPYM" when a pipe cannot be made; a
// back end that cannot be started goes to the fatal handler. Event lines go to the handler set
// with setEventLineHandler, which the start leaves as it is.
void startBackEnd();

// The process id of the back end started by startBackEnd, or -1 when none was started.
int backEndProcessId();

// Connects the transport to a back end that is already running (tests use it for an
// in-process back end): replies are read from fromBackEndFd, requests written to toBackEndFd.
// The descriptors stay owned by the caller; those of a back end that startBackEnd started are
// closed (which lets that back end see the end of its input). Passing -1, -1 disconnects.
// Also ignores SIGPIPE. The event-line handler stays as it is.
void connectBackEnd(int fromBackEndFd, int toBackEndFd);

// For the program's last moments: writes the held requests (with any connection), then, for a
// back end started by startBackEnd, closes the request pipe (so the back end sees its input
// end) and waits up to timeoutMs milliseconds for the back end to close its reply pipe, so that
// it has given the terminal back before the program's own end does. Replies that arrive
// meanwhile are dropped. A back end that then ends with a failure status (it could not write a
// piped session's text) goes to the fatal handler, with its last message.
void awaitBackEndEnd(int timeoutMs);
const int BACK_END_END_WAIT_MS = 2000;

// Sends the text followed by exactly one "\n" as one line; nothing is escaped here.
//
// The line is held (held_requests.h), with the lines sent before it, and written when the
// program is about to wait: before every read of a reply (so a request that waits goes out
// together with those before it), when the held lines fill the buffer, when the console stream
// is flushed (flushRequests), and as the program ends, whichever way that is (the graphics
// library's exit, awaitBackEndEnd, exit or a return from main, abort, SIGTERM, SIGINT, SIGHUP,
// SIGQUIT). So the bytes and their order are those of one write per line, and the back end has
// every request before the program waits for anything. A line longer than the held requests'
// buffer goes out on its own, after what was held. A failed write goes to the fatal handler
// when it happens, which is at one of those moments.
void sendRequest(const std::string& text);

// The same for a line built in a buffer that the caller keeps; the buffer is handed back as it
// was given.
void sendRequestLine(std::string& text);

// Writes the held request lines now. A failed write goes to the fatal handler; without a
// connection, or once it has failed, what is held is dropped.
void flushRequests();

// How long, in microseconds, a read of a reply looks for it before the program sleeps in the
// read, for a program that may run on that many processors (osProcessorsAvailable): 0, never
// looking, on one or two. startBackEnd and connectBackEnd decide it once for the connection.
int replyPollMicroseconds(int processors);

// Reads one line. "\n" or "\r" ends the line and is not part of it, so "\r\n" gives the line
// and then an empty line. No length limit. The pipe is read in blocks; the bytes after the
// line's end (later results and events) stay in the transport's buffer, in order, for the
// next call, so each call still hands out exactly one line. The end of the pipe or a failed
// read goes to the fatal handler.
std::string readReplyLine();

// Reads lines until one starts with "result:" and returns the text after it (maybe empty).
// For a line starting with "event:" the installed event-line handler gets the text after
// "event:" (dropped when no handler is installed); every other line is dropped and the wait
// goes on. An ErrorException thrown by the handler (a malformed event) leaves this call once
// the result line has been read, so that the next wait does not take this one's result; that
// event and this result are lost, the first such failure is raised.
std::string awaitResult();

// awaitResult, then fails with the result text as the whole message unless it is exactly "ok".
void awaitOk();

// The event hook: awaitResult calls the handler for every event line, in arrival order, with
// the text after "event:". The transport knows nothing of what an event means; the layer above
// it installs the decoder (installEventDecoder, event_decoding.h) once the back end is started
// or connected. None is installed at first; passing nullptr uninstalls it, and event lines are
// then dropped.
using EventLineHandler = void (*)(const std::string& payload);
void setEventLineHandler(EventLineHandler handler);

// The failure hook, replaceable for tests. The handler gets one line without line end; it
// should not return (a test handler may throw). If it does return, the line is shown as the
// default handler shows it and the process ends with status 1. Passing nullptr restores the
// default (stderr, message box, exit status 1).
using FatalHandler = void (*)(const std::string& message);
void setFatalHandler(FatalHandler handler);
