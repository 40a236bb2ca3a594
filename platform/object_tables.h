#pragma once

#include <string>

#include "lib/collections/hash_map.h"

class GWindow;
class GObject;
class GTimer;

// The tables from id text (idText, platform.h) to the program-side object, created empty on
// first use. Looking up an id that a table does not hold gives nullptr. The catalogue of
// platform.h fills and empties them before sending the matching request; event decoding reads
// them to find the window, timer or interactor an event line names.
HashMap<std::string, GWindow*>& windowTable();
HashMap<std::string, GTimer*>& timerTable();
HashMap<std::string, GObject*>& sourceTable();
