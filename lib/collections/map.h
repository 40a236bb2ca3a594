#pragma once

#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>

#include "lib/collections/stack.h"

// Lets a test look inside a Map (its tree) without widening the public interface.
template <typename M>
struct MapInspector;

// An ordered map from K to V with value semantics, kept as a height-balanced binary search tree.
// Keys are ordered by a comparison object (the standard less-than of K unless one is given):
// k1 comes before k2 when less(k1, k2) holds; keys are equal when neither comes before the other.
// No operation fails: an absent key reads as the default value of V.
template <typename K, typename V>
class Map {
  public:
    // Ordering of keys, held by the map and cloned when the map is copied.
    class Comparator {
      public:
        virtual bool lessThan(const K& k1, const K& k2) = 0;
        virtual std::unique_ptr<Comparator> clone() = 0;
        // Virtual so that deleting a concrete comparator through this base is well defined.
        virtual ~Comparator() = default;
    };

    // A Comparator around a comparison function object: lessThan(a, b) is cmp(a, b).
    template <typename Cmp>
    class TemplateComparator : public Comparator {
      public:
        explicit TemplateComparator(Cmp cmp) : cmp(cmp) {}
        bool lessThan(const K& k1, const K& k2) override { return cmp(k1, k2); }
        std::unique_ptr<Comparator> clone() override {
            return std::make_unique<TemplateComparator>(cmp);
        }

      private:
        Cmp cmp;
    };

    class iterator;
    using const_iterator = iterator;

    // Empty, ordered by std::less<K> (byte order for strings: "A10" before "A2").
    Map() : comparator(std::make_unique<TemplateComparator<std::less<K>>>(std::less<K>())) {}

    // Empty, ordered by the given comparison object: cmp(a, b) is true when a comes before b.
    template <typename Cmp,
              typename = std::enable_if_t<!std::is_same<std::decay_t<Cmp>, Map>::value>>
    explicit Map(Cmp cmp) : comparator(std::make_unique<TemplateComparator<Cmp>>(cmp)) {}

    // Copies every node (same shape and balances), the count and a clone of the comparator.
    Map(const Map& other);
    Map& operator=(const Map& other);
    virtual ~Map();

    // Inserts key if absent, then stores value under it.
    void put(const K& key, const V& value) { findOrInsert(key)->value = value; }

    // The value stored under key; the default value of V for an absent key, which is not added.
    V get(const K& key) const {
        const Node* node = find(key);
        return node ? node->value : V();
    }

    // Reference to the value under key; an absent key is first added with the default value.
    V& operator[](const K& key) { return findOrInsert(key)->value; }

    bool containsKey(const K& key) const { return find(key) != nullptr; }

    // Removes key and its value if present; otherwise nothing.
    void remove(const K& key) { removeNode(root, key); }

    // Removes every key.
    void clear() {
        deleteTree(root);
        root = nullptr;
        count = 0;
    }

    int size() const { return count; }
    bool isEmpty() const { return count == 0; }

    // Iteration over the keys in ascending order. Changing the map invalidates its iterators.
    iterator begin() const { return iterator(this, true); }
    iterator end() const { return iterator(this, false); }

    // The first key in ascending order for which before(key) is false, or null when it is true
    // for every key. before must be true for a leading run of the keys and false for all the
    // rest, as "key comes before x" is. Calls before once per level of the tree: O(log n).
    template <typename Before>
    const K* firstNotBefore(Before before) const {
        const K* first = nullptr;
        for (const Node* t = root; t;) {
            if (before(static_cast<const K&>(t->key))) {
                t = t->right;  // t and everything left of it come before
            } else {
                first = &t->key;
                t = t->left;
            }
        }
        return first;
    }

  private:
    template <typename M>
    friend struct MapInspector;

    struct Node {
        Node(const K& key, const V& value) : key(key), value(value) {}
        K key;
        V value;
        Node* left = nullptr;   // owned
        Node* right = nullptr;  // owned
        int balance = 0;        // right subtree height minus left subtree height: -1, 0 or 1
    };

    // A node on the iterator's path, flagged once its left subtree has been visited.
    struct NodeMarker {
        Node* node = nullptr;
        bool leftDone = false;
    };

    bool less(const K& a, const K& b) const { return comparator->lessThan(a, b); }
    const Node* find(const K& key) const;
    Node* findOrInsert(const K& key);
    bool insertNode(Node*& t, const K& key, Node*& found);
    bool removeNode(Node*& t, const K& key);
    bool removeRightmost(Node*& t, Node*& removed);
    static bool leftShrank(Node*& t);
    static bool rightShrank(Node*& t);
    static bool rotateFromRight(Node*& t);
    static bool rotateFromLeft(Node*& t);
    static Node* copyTree(const Node* t);
    static void deleteTree(Node* t);
    void swap(Map& other) noexcept;

    Node* root = nullptr;  // owned
    int count = 0;
    std::unique_ptr<Comparator> comparator;
};

template <typename K, typename V>
class Map<K, V>::iterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = K;
    using difference_type = std::ptrdiff_t;
    using pointer = const K*;
    using reference = const K&;

    iterator() = default;

    // The key under the iterator; the caller keeps it away from end().
    reference operator*() const { return stack.peek().node->key; }
    pointer operator->() const { return &**this; }

    iterator& operator++() {
        NodeMarker done = stack.pop();
        if (done.node->right)
            stack.push(NodeMarker{done.node->right, false});
        descend();
        position++;
        return *this;
    }
    iterator operator++(int) {
        iterator old = *this;
        ++*this;
        return old;
    }

    // Equal when over the same map with the same number of keys passed.
    friend bool operator==(const iterator& a, const iterator& b) {
        return a.map == b.map && a.position == b.position;
    }
    friend bool operator!=(const iterator& a, const iterator& b) { return !(a == b); }

  private:
    friend class Map;

    iterator(const Map* map, bool atStart) : map(map), position(atStart ? 0 : map->count) {
        if (atStart && map->root) {
            stack.push(NodeMarker{map->root, false});
            descend();
        }
    }

    // Walks left from the top of the path until the top is the next key to visit.
    void descend() {
        while (!stack.isEmpty() && !stack.peek().leftDone) {
            NodeMarker marker = stack.pop();
            stack.push(NodeMarker{marker.node, true});
            if (marker.node->left)
                stack.push(NodeMarker{marker.node->left, false});
        }
    }

    const Map* map = nullptr;
    int position = 0;  // keys already passed; end() has the map's count
    Stack<NodeMarker> stack;
};

template <typename K, typename V>
Map<K, V>::Map(const Map& other)
    : root(copyTree(other.root)), count(other.count) {
    try {
        comparator = other.comparator->clone();
    } catch (...) {
        deleteTree(root);
        throw;
    }
}

template <typename K, typename V>
Map<K, V>& Map<K, V>::operator=(const Map& other) {
    if (this != &other) {
        Map copy(other);
        swap(copy);
    }
    return *this;
}

template <typename K, typename V>
Map<K, V>::~Map() {
    deleteTree(root);
}

template <typename K, typename V>
const typename Map<K, V>::Node* Map<K, V>::find(const K& key) const {
    const Node* t = root;
    while (t) {
        if (less(key, t->key)) {
            t = t->left;
        } else if (less(t->key, key)) {
            t = t->right;
        } else {
            return t;
        }
    }
    return nullptr;
}

template <typename K, typename V>
typename Map<K, V>::Node* Map<K, V>::findOrInsert(const K& key) {
    Node* found = nullptr;
    insertNode(root, key, found);
    return found;
}

// Finds key below t, or inserts it there when it is absent, in one descent; found is its node.
// Returns whether the subtree at t grew taller.
template <typename K, typename V>
bool Map<K, V>::insertNode(Node*& t, const K& key, Node*& found) {
    if (!t) {
        t = found = new Node(key, V());
        count++;
        return true;
    }
    if (less(key, t->key)) {
        if (!insertNode(t->left, key, found))
            return false;
        if (--t->balance == -2) {
            rotateFromLeft(t);  // restores the height from before the insertion
            return false;
        }
        return t->balance == -1;
    }
    if (!less(t->key, key)) {
        found = t;  // neither comes before the other: the key is there
        return false;
    }
    if (!insertNode(t->right, key, found))
        return false;
    if (++t->balance == 2) {
        rotateFromRight(t);
        return false;
    }
    return t->balance == 1;
}

// Removes key from the subtree at t if present; returns whether that subtree became shorter.
template <typename K, typename V>
bool Map<K, V>::removeNode(Node*& t, const K& key) {
    if (!t)
        return false;
    if (less(key, t->key))
        return removeNode(t->left, key) && leftShrank(t);
    if (less(t->key, key))
        return removeNode(t->right, key) && rightShrank(t);
    if (t->left && t->right) {
        // Two children: take over the in-order predecessor and remove it from the left subtree.
        Node* pred = nullptr;
        bool shorter = removeRightmost(t->left, pred);
        t->key = pred->key;
        t->value = pred->value;
        delete pred;
        return shorter && leftShrank(t);
    }
    Node* old = t;
    t = t->left ? t->left : t->right;
    delete old;
    count--;
    return true;
}

// Unlinks the rightmost node of the subtree at t into removed (not deleted); returns whether the
// subtree became shorter.
template <typename K, typename V>
bool Map<K, V>::removeRightmost(Node*& t, Node*& removed) {
    if (t->right)
        return removeRightmost(t->right, removed) && rightShrank(t);
    removed = t;
    t = t->left;
    removed->left = nullptr;
    count--;
    return true;
}

// The left subtree of t became shorter; returns whether t's subtree did too.
template <typename K, typename V>
bool Map<K, V>::leftShrank(Node*& t) {
    if (++t->balance == 2)
        return rotateFromRight(t);
    return t->balance == 0;
}

// The right subtree of t became shorter; returns whether t's subtree did too.
template <typename K, typename V>
bool Map<K, V>::rightShrank(Node*& t) {
    if (--t->balance == -2)
        return rotateFromLeft(t);
    return t->balance == 0;
}

// Rebalances t, whose balance is +2, by a single or double rotation; returns whether the subtree
// is now shorter than it was just before the rotation.
template <typename K, typename V>
bool Map<K, V>::rotateFromRight(Node*& t) {
    Node* r = t->right;
    if (r->balance >= 0) {
        t->right = r->left;
        r->left = t;
        bool shorter = r->balance == 1;
        t->balance = shorter ? 0 : 1;
        r->balance = shorter ? 0 : -1;
        t = r;
        return shorter;
    }
    Node* g = r->left;
    r->left = g->right;
    t->right = g->left;
    g->left = t;
    g->right = r;
    t->balance = g->balance == 1 ? -1 : 0;
    r->balance = g->balance == -1 ? 1 : 0;
    g->balance = 0;
    t = g;
    return true;
}

// Mirror image of rotateFromRight for a balance of -2.
template <typename K, typename V>
bool Map<K, V>::rotateFromLeft(Node*& t) {
    Node* l = t->left;
    if (l->balance <= 0) {
        t->left = l->right;
        l->right = t;
        bool shorter = l->balance == -1;
        t->balance = shorter ? 0 : -1;
        l->balance = shorter ? 0 : 1;
        t = l;
        return shorter;
    }
    Node* g = l->right;
    l->right = g->left;
    t->left = g->right;
    g->right = t;
    g->left = l;
    t->balance = g->balance == -1 ? 1 : 0;
    l->balance = g->balance == 1 ? -1 : 0;
    g->balance = 0;
    t = g;
    return true;
}

template <typename K, typename V>
typename Map<K, V>::Node* Map<K, V>::copyTree(const Node* t) {
    if (!t)
        return nullptr;
    Node* copy = new Node(t->key, t->value);
    copy->balance = t->balance;
    try {
        copy->left = copyTree(t->left);
        copy->right = copyTree(t->right);
    } catch (...) {
        deleteTree(copy);
        throw;
    }
    return copy;
}

template <typename K, typename V>
void Map<K, V>::deleteTree(Node* t) {
    if (!t)
        return;
    deleteTree(t->left);
    deleteTree(t->right);
    delete t;
}

template <typename K, typename V>
void Map<K, V>::swap(Map& other) noexcept {
    std::swap(root, other.root);
    std::swap(count, other.count);
    std::swap(comparator, other.comparator);
}
