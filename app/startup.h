#pragma once

// Runs the program from process entry: sets the program name from argv[0] (its file name
// without directory and extension), starts the graphics back end, binds standard input and
// output to the back end's console, hides the program's own console window and runs the
// application. Returns the exit status: 1 when an ErrorException escapes (its text is written
// as "Error: " + message to standard error and shown in a message box). The other two ways out
// (the quit command, the last window closed) end the process from inside with status 0.
int startProgram(int argc, char** argv);

// Builds the command table, the view (the window opens with the empty grid) and a model of 35
// rows and 12 columns, and runs the command loop, which does not return.
int runApplication();
