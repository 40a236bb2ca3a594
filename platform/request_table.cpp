/*
 * Expands the request catalogue into a constant array and copies names out of it, either all or
 * just those that wait, so both lists keep the catalogue's order.
 */
#include "platform/request_table.h"

namespace {

enum Reply { SENDS, WAITS };

struct Row {
    const char* name;
    Reply reply;
};

// The row identifier is dropped here; just name and reply are stored.
const Row ROWS[] = {
#define CELLVANE_REQUEST_ROW(row, name, reply) {name, reply},
    CELLVANE_REQUESTS(CELLVANE_REQUEST_ROW)
#undef CELLVANE_REQUEST_ROW
};

}  // namespace

std::vector<std::string> programRequestNames() {
    std::vector<std::string> names;
    for (const Row& row : ROWS)
        names.push_back(row.name);
    return names;
}

std::vector<std::string> programWaitingRequestNames() {
    std::vector<std::string> names;
    for (const Row& row : ROWS) {
        if (row.reply == WAITS)
            names.push_back(row.name);
    }
    return names;
}
