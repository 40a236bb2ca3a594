#pragma once

#include <cstddef>
#include <string>

// Request lines that wait for no reply, held and written together: the transport holds each such
// line here and has them written with the next request that waits, before the program waits for
// anything else, and when the buffer is full. The bytes and their order are those of one write
// per line, in far fewer system calls.
//
// However the program ends, what is held is written first: exit or a return from main, abort,
// and the signals that end it (SIGTERM, SIGINT, SIGHUP, SIGQUIT). The buffer is a fixed array
// whose length grows only once a whole line is in it, so that a signal handler may write it.
//
// Everything but sayLastWords runs on the program's single thread.

// The most the buffer holds, line ends included. A longer line cannot be held.
const size_t HELD_CAPACITY = 16384;

// The request pipe the held lines are for, -1 for none. From the first pipe given on, every way
// of ending that runs code calls sayLastWords first.
void holdRequestsFor(int requestFd);

// Whether a line of size bytes, its line end included, fits beside what is held.
bool heldRoomFor(size_t size);

// Holds the text and one "\n" after it. The caller has made room (heldRoomFor).
void holdRequestLine(const std::string& text);

// Whether any line is held.
bool requestsHeld();

// Hands every held byte to write, in one call, and holds nothing afterwards, also when write
// throws. While write runs, sayLastWords writes nothing: the bytes are on their way already.
void writeHeldRequests(void (*write)(const char* data, size_t size));

// Forgets what is held; nothing is written.
void dropHeldRequests();

// The program's last words: writes what is held to the request pipe now, ignoring failures, and
// holds nothing afterwards. Allocates nothing and may run in a signal handler. Does nothing
// without a request pipe or while writeHeldRequests is writing.
void sayLastWords();
