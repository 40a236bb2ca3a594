#pragma once

#include "lib/collections/vector.h"
#include "lib/error.h"

// A last-in, first-out stack of T with value semantics; the top is the last element.
template <typename T>
class Stack {
  public:
    Stack() = default;
    virtual ~Stack() = default;

    // Puts value on top.
    void push(const T& value) { elements.add(value); }

    // Removes and returns the top. Fails with "pop: Attempting to pop an empty stack".
    T pop() {
        if (elements.isEmpty())
            error("pop: Attempting to pop an empty stack");
        T top = elements[elements.size() - 1];
        elements.remove(elements.size() - 1);
        return top;
    }

    // The top, left in place. Fails with "peek: Attempting to peek at an empty stack".
    T peek() const {
        if (elements.isEmpty())
            error("peek: Attempting to peek at an empty stack");
        return elements[elements.size() - 1];
    }

    int size() const { return elements.size(); }
    bool isEmpty() const { return elements.isEmpty(); }

    // Read-only iteration from the bottom of the stack to its top.
    typename Vector<T>::const_iterator begin() const { return elements.begin(); }
    typename Vector<T>::const_iterator end() const { return elements.end(); }

  private:
    Vector<T> elements;
};
