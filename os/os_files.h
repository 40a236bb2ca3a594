#pragma once

#include <string>
#include <vector>

// File-system services of the operating system, used by Platform only. Questions answer
// false on any failure; actions report success as a truth value for Platform to turn into
// its own messages.

bool osPathExists(const std::string& path);      // the name exists (a dangling link included)
bool osIsRegularFile(const std::string& path);   // a regular file, links followed
bool osIsDirectory(const std::string& path);     // a directory, links followed
bool osIsSymbolicLink(const std::string& path);  // the name itself is a symbolic link
bool osChangeDirectory(const std::string& path);
std::string osCurrentDirectory();  // "" when the system cannot tell
bool osMakeDirectory(const std::string& path);
// Fills names with every entry of the directory, "." and ".." included, in the system's order.
bool osReadDirectory(const std::string& path, std::vector<std::string>& names);
bool osRemoveFile(const std::string& path);
bool osRenameFile(const std::string& oldName, const std::string& newName);

// The system's separators: between the folders of a path ('/' or '\\'), and between the
// folders of a search path (':' or ';').
char osDirectorySeparator();
char osSearchPathSeparator();

// Whether Windows would take the path for another name, or for none: a part of it (between
// "/" or "\") that ends in a dot or a blank (the system drops them), that holds a character
// it refuses in names (below 32, or one of < > : " | ? *, a drive such as "C:" at the start
// aside), or that is a device name (CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0 to COM9 and
// LPT0 to LPT9, COM and LPT with a superscript 1, 2 or 3; with any extension, in any case).
// On Windows such a name is refused as one that cannot be opened, so that a name means the
// same file on every system.
bool windowsAltersName(const std::string& path);

#ifdef _WIN32
// The path in wide characters for the system's wide calls, from its UTF-8 text; false when
// the text is not UTF-8 or Windows would alter the name (windowsAltersName).
bool osWideName(const std::string& path, std::wstring& wide);
// The UTF-8 text of a name the system gives in wide characters.
std::string osUtf8Name(const std::wstring& name);
#endif
