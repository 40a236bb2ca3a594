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
