#pragma once

#include <memory>

// The loop form over a copy of a collection:
//
//     FOR_EACH(const std::string& name, cells) { ... }
//
// visits every element of cells (a Vector, Map (its keys), Set, Stack, Queue, HashMap (its keys),
// std::vector, or anything else with copy construction and begin()/end()) in the collection's
// iteration order. The loop walks its own heap-held copy of the collection, so the body may change
// the collection freely without changing what the loop visits. break, continue, return and
// exceptions all work; the copy is released however the loop is left.

// The heap object behind one loop; its only virtual operation is the destructor.
class Range {
  public:
    virtual ~Range() = default;
};

// A Range over a copy of one collection type, with a begin and an end iterator into the copy.
template <typename C>
class CRange : public Range {
  public:
    explicit CRange(const C& collection)
        : copy(collection), current(copy.begin()), last(copy.end()) {}

    CRange(const CRange&) = delete;
    CRange& operator=(const CRange&) = delete;

    // Whether the loop goes on: elements remain and the last pass was not left by break.
    bool more() const { return !inBody && current != last; }

    // Starts a pass: the element under the begin iterator.
    decltype(auto) enter() {
        inBody = true;
        return *current;
    }

    // Whether the current pass has not yet finished (used to run the body once per pass).
    bool running() const { return inBody; }

    // Ends a pass that ran to its end or was left by continue.
    void leave() { inBody = false; }

    // Moves to the next element.
    void advance() {
        if (current != last)
            ++current;
    }

  private:
    C copy;
    decltype(copy.begin()) current;
    decltype(copy.end()) last;
    bool inBody = false;  // still true after a pass when the body was left by break
};

template <typename C>
std::unique_ptr<CRange<C>> makeLoopRange(const C& collection) {
    return std::make_unique<CRange<C>>(collection);
}

#define FOR_EACH_CAT2(a, b) a##b
#define FOR_EACH_CAT(a, b) FOR_EACH_CAT2(a, b)
#define FOR_EACH_RANGE FOR_EACH_CAT(forEachRange_, __LINE__)

// The outer loop owns the range and advances it; the inner loop binds the element to decl and
// runs the body once. A break leaves the inner loop with the pass still marked as running, which
// stops the outer loop too.
#define FOR_EACH(decl, collection)                                                  \
    for (auto FOR_EACH_RANGE = ::makeLoopRange(collection); FOR_EACH_RANGE->more(); \
         FOR_EACH_RANGE->advance())                                                 \
        for (decl = FOR_EACH_RANGE->enter(); FOR_EACH_RANGE->running(); FOR_EACH_RANGE->leave())
