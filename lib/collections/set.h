#pragma once

#include <type_traits>

#include "lib/collections/map.h"

// An ordered set of T with value semantics: the keys of a Map from T to bool. Members are
// ordered by a comparison object (the standard less-than of T unless one is given).
// No operation fails.
template <typename T>
class Set {
  public:
    using iterator = typename Map<T, bool>::iterator;
    using const_iterator = iterator;

    // Empty, ordered by std::less<T>.
    Set() = default;

    // Empty, ordered by the given comparison object (handed to the map).
    template <typename Cmp,
              typename = std::enable_if_t<!std::is_same<std::decay_t<Cmp>, Set>::value>>
    explicit Set(Cmp cmp) : map(cmp) {}

    virtual ~Set() = default;

    // Adds value; a member already present stays as it is.
    void add(const T& value) { map.put(value, true); }

    bool contains(const T& value) const { return map.containsKey(value); }

    // Removes value if it is a member; otherwise nothing.
    void remove(const T& value) { map.remove(value); }

    void clear() { map.clear(); }
    int size() const { return map.size(); }
    bool isEmpty() const { return map.isEmpty(); }

    // Iteration over the members in ascending order. Changing the set invalidates its iterators.
    iterator begin() const { return map.begin(); }
    iterator end() const { return map.end(); }

    // The first member in ascending order for which before(member) is false, or null; before
    // must be true for a leading run of the members only (Map::firstNotBefore). O(log n).
    template <typename Before>
    const T* firstNotBefore(Before before) const {
        return map.firstNotBefore(before);
    }

  private:
    Map<T, bool> map;
};
