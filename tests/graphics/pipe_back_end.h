#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "graphics/events.h"
#include "platform/platform.h"
#include "platform/transport.h"
#include "tests/support/test_helpers.h"

// A back end made of two pipes, connected to the transport for the life of the object. Replies
// and event lines are written into the reply pipe before the request that reads them is made;
// the request lines the program wrote are read back with takeRequests. Nothing answers on its
// own, so every waiting request of a test must have its reply scripted beforehand.
class PipeBackEnd {
  public:
    PipeBackEnd() {
        if (pipe(replies) != 0 || pipe(requests) != 0)
            std::abort();
        fcntl(requests[0], F_SETFL, O_NONBLOCK);
        connectBackEnd(replies[0], requests[1]);
    }

    ~PipeBackEnd() {
        connectBackEnd(-1, -1);
        for (int fd : {replies[0], replies[1], requests[0], requests[1]})
            close(fd);
    }

    PipeBackEnd(const PipeBackEnd&) = delete;
    PipeBackEnd& operator=(const PipeBackEnd&) = delete;

    // Queues one line (a line feed is added) for the program to read.
    void reply(const std::string& line) {
        std::string text = line + "\n";
        if (write(replies[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            std::abort();
        }
    }

    // The replies of one label measurement: size, then ascent, then descent.
    void replyLabelMetrics(double width, double height, double ascent, double descent) {
        reply("result:GDimension(" + number(width) + ", " + number(height) + ")");
        reply("result:" + number(ascent));
        reply("result:" + number(descent));
    }

    // The replies a new label needs (it is measured twice).
    void replyNewLabel(double width, double height, double ascent, double descent) {
        replyLabelMetrics(width, height, ascent, descent);
        replyLabelMetrics(width, height, ascent, descent);
    }

    // Every request line written since the last call, without line feeds.
    std::vector<std::string> takeRequests() {
        pending += test_helpers::readAll(requests[0]);
        std::vector<std::string> lines;
        std::string::size_type start = 0, end;
        while ((end = pending.find('\n', start)) != std::string::npos) {
            lines.push_back(pending.substr(start, end - start));
            start = end + 1;
        }
        pending.erase(0, start);
        return lines;
    }

    // The id argument of an object as the requests write it.
    static std::string id(const void* object) { return "\"" + idText(object) + "\""; }

    // The lines with every placeholder (such as "@R") replaced by the id argument of its object.
    static std::vector<std::string> withIds(
        std::vector<std::string> lines,
        std::initializer_list<std::pair<std::string, const void*>> ids) {
        for (std::string& line : lines) {
            for (const auto& [name, object] : ids) {
                std::string::size_type at;
                while ((at = line.find(name)) != std::string::npos) {
                    line.replace(at, name.size(), id(object));
                }
            }
        }
        return lines;
    }

    // The first quoted argument of a request line, quotes included ("" when there is none):
    // the id of an object the test cannot reach.
    static std::string firstId(const std::string& line) {
        std::string::size_type open = line.find('"');
        if (open == std::string::npos)
            return "";
        std::string::size_type close = line.find('"', open + 1);
        return close == std::string::npos ? "" : line.substr(open, close - open + 1);
    }

  private:
    static std::string number(double value) {
        std::string text = std::to_string(value);
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
        return text;
    }

    int replies[2];
    int requests[2];
    std::string pending;
};
