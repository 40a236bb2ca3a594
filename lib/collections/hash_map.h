#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>

#include "lib/collections/vector.h"

// Hash codes used by HashMap; each is non-negative.

// h = h * -1664117991 + c over the characters taken as signed bytes, in wrapping 32-bit
// arithmetic, then the sign bit cleared. The empty string hashes to 0.
inline int hashCode(const std::string& key) {
    std::uint32_t h = 0;
    for (char c : key) {
        h = h * 0x9CCF9319u + static_cast<std::uint32_t>(static_cast<signed char>(c));
    }
    return static_cast<int>(h & 0x7FFFFFFFu);
}

// The value with its sign bit cleared.
inline int hashCode(int key) {
    return static_cast<int>(static_cast<std::uint32_t>(key) & 0x7FFFFFFFu);
}

// The low 31 bits of the value (for values that fit 32 bits: the value with its sign bit cleared).
inline int hashCode(long key) {
    return static_cast<int>(static_cast<std::uint64_t>(key) & 0x7FFFFFFFu);
}

// The character's byte value, 0 to 255.
inline int hashCode(char key) {
    return static_cast<unsigned char>(key);
}

// A map from K to V with value semantics, kept in chained hash buckets (101 at first). Keys are
// found through hashCode(key) and compared with ==. No operation fails: an absent key reads as the
// default value of V. Iteration order is the order of the buckets and chains, which changes when
// the table grows.
template <typename K, typename V>
class HashMap {
  public:
    class const_iterator;
    using iterator = const_iterator;

    HashMap() : buckets(INITIAL_BUCKETS, nullptr) {}

    // Copies every entry; each chain keeps its order.
    HashMap(const HashMap& other);
    HashMap& operator=(const HashMap& other);
    virtual ~HashMap() { deleteCells(); }

    // Inserts key if absent, then stores value under it.
    void put(const K& key, const V& value) { findOrInsert(key)->value = value; }

    // The value under key; the default value of V (null for pointers) for an absent key, which is
    // not added.
    V get(const K& key) const {
        const Cell* cell = find(key);
        return cell ? cell->value : V();
    }

    // Reference to the value under key; an absent key is first added with the default value.
    V& operator[](const K& key) { return findOrInsert(key)->value; }

    bool containsKey(const K& key) const { return find(key) != nullptr; }

    // Unlinks and releases key's entry if present; otherwise nothing.
    void remove(const K& key);

    // Removes every entry; the bucket count stays.
    void clear();

    int size() const { return nEntries; }
    bool isEmpty() const { return nEntries == 0; }

    // Number of buckets: 101, then 203, 407, ... as the table grows.
    int bucketCount() const { return nBuckets; }

    // Iteration over the keys, bucket by bucket. Changing the map invalidates its iterators.
    const_iterator begin() const { return const_iterator(this, 0, nullptr); }
    const_iterator end() const { return const_iterator(this, nBuckets, nullptr); }

  private:
    static constexpr int INITIAL_BUCKETS = 101;

    struct Cell {
        Cell(const K& key, const V& value, Cell* next) : key(key), value(value), next(next) {}
        K key;
        V value;
        Cell* next;
    };

    int bucketOf(const K& key) const { return hashCode(key) % nBuckets; }
    const Cell* find(const K& key) const;
    Cell* findOrInsert(const K& key);
    void rehash();
    void deleteCells();
    void swap(HashMap& other) noexcept;

    Vector<Cell*> buckets;  // heads of the chains; the cells are owned
    int nBuckets = INITIAL_BUCKETS;
    int nEntries = 0;
};

template <typename K, typename V>
class HashMap<K, V>::const_iterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = K;
    using difference_type = std::ptrdiff_t;
    using pointer = const K*;
    using reference = const K&;

    const_iterator() = default;

    reference operator*() const { return cell->key; }
    pointer operator->() const { return &cell->key; }
    const_iterator& operator++() {
        cell = cell->next;
        if (!cell) {
            bucket++;
            skipEmpty();
        }
        return *this;
    }
    const_iterator operator++(int) {
        const_iterator old = *this;
        ++*this;
        return old;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) {
        return a.map == b.map && a.bucket == b.bucket && a.cell == b.cell;
    }
    friend bool operator!=(const const_iterator& a, const const_iterator& b) { return !(a == b); }

  private:
    friend class HashMap;

    const_iterator(const HashMap* map, int bucket, const Cell* cell)
        : map(map), bucket(bucket), cell(cell) {
        if (!cell)
            skipEmpty();
    }

    // Moves to the head of the next non-empty bucket, or to the end.
    void skipEmpty() {
        while (bucket < map->nBuckets && !map->buckets[bucket])
            bucket++;
        cell = bucket < map->nBuckets ? map->buckets[bucket] : nullptr;
    }

    const HashMap* map = nullptr;
    int bucket = 0;
    const Cell* cell = nullptr;
};

template <typename K, typename V>
HashMap<K, V>::HashMap(const HashMap& other)
    : buckets(other.nBuckets, nullptr), nBuckets(other.nBuckets), nEntries(0) {
    try {
        for (int i = 0; i < nBuckets; i++) {
            Cell** link = &buckets[i];
            for (const Cell* c = other.buckets[i]; c; c = c->next) {
                *link = new Cell(c->key, c->value, nullptr);
                link = &(*link)->next;
                nEntries++;
            }
        }
    } catch (...) {
        deleteCells();
        throw;
    }
}

template <typename K, typename V>
HashMap<K, V>& HashMap<K, V>::operator=(const HashMap& other) {
    if (this != &other) {
        HashMap copy(other);
        swap(copy);
    }
    return *this;
}

template <typename K, typename V>
const typename HashMap<K, V>::Cell* HashMap<K, V>::find(const K& key) const {
    for (const Cell* c = buckets[bucketOf(key)]; c; c = c->next) {
        if (c->key == key)
            return c;
    }
    return nullptr;
}

template <typename K, typename V>
typename HashMap<K, V>::Cell* HashMap<K, V>::findOrInsert(const K& key) {
    Cell* found = const_cast<Cell*>(find(key));
    if (found)
        return found;
    if (nEntries > nBuckets * 70 / 100.0)
        rehash();
    int b = bucketOf(key);
    buckets[b] = new Cell(key, V(), buckets[b]);
    nEntries++;
    return buckets[b];
}

template <typename K, typename V>
void HashMap<K, V>::remove(const K& key) {
    for (Cell** link = &buckets[bucketOf(key)]; *link; link = &(*link)->next) {
        if ((*link)->key == key) {
            Cell* gone = *link;
            *link = gone->next;
            delete gone;
            nEntries--;
            return;
        }
    }
}

template <typename K, typename V>
void HashMap<K, V>::clear() {
    deleteCells();
    nEntries = 0;
}

// Moves every cell, bucket by bucket and each chain from its head, to the head of its chain in a
// table of 2 * n + 1 buckets.
template <typename K, typename V>
void HashMap<K, V>::rehash() {
    int newCount = 2 * nBuckets + 1;
    Vector<Cell*> newBuckets(newCount, nullptr);
    for (int i = 0; i < nBuckets; i++) {
        Cell* c = buckets[i];
        while (c) {
            Cell* next = c->next;
            int b = hashCode(c->key) % newCount;
            c->next = newBuckets[b];
            newBuckets[b] = c;
            c = next;
        }
        buckets[i] = nullptr;
    }
    buckets.swap(newBuckets);
    nBuckets = newCount;
}

template <typename K, typename V>
void HashMap<K, V>::deleteCells() {
    for (int i = 0; i < buckets.size(); i++) {
        Cell* c = buckets[i];
        while (c) {
            Cell* next = c->next;
            delete c;
            c = next;
        }
        buckets[i] = nullptr;
    }
}

template <typename K, typename V>
void HashMap<K, V>::swap(HashMap& other) noexcept {
    buckets.swap(other.buckets);
    std::swap(nBuckets, other.nBuckets);
    std::swap(nEntries, other.nEntries);
}
