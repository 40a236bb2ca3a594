#pragma once

#include <cstddef>
#include <iterator>

#include "lib/collections/vector.h"
#include "lib/error.h"

// A first-in, first-out queue of T with value semantics, kept in a ring that starts with room
// for 10 slots and doubles whenever an enqueue finds it holding capacity - 1 elements.
template <typename T>
class Queue {
  public:
    class const_iterator;

    Queue() : ring(INITIAL_CAPACITY, T()) {}
    virtual ~Queue() = default;

    // Adds value at the back, growing the ring first when it holds capacity - 1 elements.
    void enqueue(const T& value) {
        T item(value);  // value may live in our own ring
        if (count >= capacity - 1)
            grow();
        ring[tail] = item;
        tail = (tail + 1) % capacity;
        count++;
    }

    // Removes and returns the front. Fails with "dequeue: Attempting to dequeue an empty queue".
    T dequeue() {
        if (count == 0)
            error("dequeue: Attempting to dequeue an empty queue");
        T front = ring[head];
        ring[head] = T();  // the slot no longer holds an element
        head = (head + 1) % capacity;
        count--;
        return front;
    }

    // The front, left in place. Fails with "peek: Attempting to peek at an empty queue".
    T peek() const {
        if (count == 0)
            error("peek: Attempting to peek at an empty queue");
        return ring[head];
    }

    int size() const { return count; }
    bool isEmpty() const { return count == 0; }

    // Removes every element; the capacity stays.
    void clear() {
        for (int i = 0; i < capacity; i++)
            ring[i] = T();
        head = tail = count = 0;
    }

    // Read-only iteration from front to back.
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, count); }

  private:
    static constexpr int INITIAL_CAPACITY = 10;

    // Doubles the ring; the elements move to slots 0 .. count - 1 in queue order.
    void grow() {
        Vector<T> bigger(2 * capacity, T());
        for (int i = 0; i < count; i++)
            bigger[i] = ring[(head + i) % capacity];
        ring = bigger;
        head = 0;
        tail = count;
        capacity *= 2;
    }

    Vector<T> ring;
    int count = 0;
    int capacity = INITIAL_CAPACITY;
    int head = 0;
    int tail = 0;
};

template <typename T>
class Queue<T>::const_iterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    const_iterator() = default;
    const_iterator(const Queue* queue, int offset) : queue(queue), offset(offset) {}

    reference operator*() const { return queue->ring[(queue->head + offset) % queue->capacity]; }
    pointer operator->() const { return &**this; }
    const_iterator& operator++() {
        ++offset;
        return *this;
    }
    const_iterator operator++(int) {
        const_iterator old = *this;
        ++offset;
        return old;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) {
        return a.queue == b.queue && a.offset == b.offset;
    }
    friend bool operator!=(const const_iterator& a, const const_iterator& b) { return !(a == b); }

  private:
    const Queue* queue = nullptr;
    int offset = 0;  // elements already passed, counted from the front
};
