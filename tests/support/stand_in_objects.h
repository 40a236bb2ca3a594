#pragma once

class GWindow;
class GObject;
class GTimer;

// Stand-ins for program-side objects in tests of the request catalogue: only their addresses
// matter, as the ids the requests carry.
namespace stand_in {

inline char windowStorage, objectStorage, otherStorage, timerStorage, soundStorage;
inline GWindow* const WINDOW = reinterpret_cast<GWindow*>(&windowStorage);
inline GObject* const OBJ = reinterpret_cast<GObject*>(&objectStorage);
inline GObject* const OTHER = reinterpret_cast<GObject*>(&otherStorage);
inline GTimer* const TIMER = reinterpret_cast<GTimer*>(&timerStorage);
inline const void* const SOUND = &soundStorage;

}  // namespace stand_in
