/*
 * Function-local statics give callers one shared map per accessor, ready even when another file's
 * static initialiser asks first.
 */
#include "platform/object_tables.h"

HashMap<std::string, GWindow*>& windowTable() {
    static HashMap<std::string, GWindow*> table;
    return table;
}

HashMap<std::string, GTimer*>& timerTable() {
    static HashMap<std::string, GTimer*> table;
    return table;
}

HashMap<std::string, GObject*>& sourceTable() {
    static HashMap<std::string, GObject*> table;
    return table;
}
