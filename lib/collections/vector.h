#pragma once

#include <cstddef>
#include <iterator>
#include <type_traits>
#include <utility>

#include "lib/error.h"

// A growable array of T with value semantics: copying a Vector copies its elements.
// T must be default-constructible and copy-assignable. Stored pointers are not owned.
template <typename T>
class Vector {
  private:
    template <bool IsConst>
    class Iter;

  public:
    // Random-access iterators: a (vector, index) pair. Dereferencing does not check the index;
    // difference and ordering of iterators over different vectors fail with
    // "Iterators are in different vectors".
    using iterator = Iter<false>;
    using const_iterator = Iter<true>;

    // Empty, capacity 0.
    Vector() = default;

    // n copies of value; capacity n (a negative n gives an empty vector).
    Vector(int n, const T& value);

    Vector(const Vector& other);
    Vector& operator=(const Vector& other);
    virtual ~Vector() { delete[] elements; }

    int size() const { return count; }
    bool isEmpty() const { return count == 0; }

    // The number of elements the current array holds before it must grow.
    int capacity() const { return cap; }

    // The element at index. Fails with "get: index out of range" unless 0 <= index < size().
    T get(int index) const;

    // Reference to the element at index. Fails with "Selection index out of range" unless
    // 0 <= index < size().
    T& operator[](int index);
    const T& operator[](int index) const;

    // Moves the elements from index on up by one and stores value at index. A full vector grows
    // first (capacity 1, 2, 4, 8, ...), even when the index is then refused. Fails with
    // "insert: index out of range" unless 0 <= index <= size(); nothing else changes then.
    void insert(int index, const T& value);

    // insert at size().
    void add(const T& value) { insert(count, value); }

    // Removes the element at index; later elements move down by one. Fails with
    // "remove: index out of range" unless 0 <= index < size().
    void remove(int index);

    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, count); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, count); }

    // Exchanges the contents of two vectors without copying elements.
    void swap(Vector& other) noexcept;

  private:
    void grow();

    T* elements = nullptr;  // owned; null while the capacity is 0
    int cap = 0;
    int count = 0;
};

template <typename T>
template <bool IsConst>
class Vector<T>::Iter {
    using VectorPtr = std::conditional_t<IsConst, const Vector*, Vector*>;

  public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = std::conditional_t<IsConst, const T*, T*>;
    using reference = std::conditional_t<IsConst, const T&, T&>;

    Iter() = default;
    Iter(VectorPtr vp, int index) : vp(vp), index(index) {}

    // A mutable iterator converts to a const one.
    template <bool C = IsConst, typename = std::enable_if_t<C>>
    Iter(const Iter<false>& other) : vp(other.vp), index(other.index) {}

    reference operator*() const { return vp->elements[index]; }
    pointer operator->() const { return &vp->elements[index]; }
    reference operator[](difference_type n) const { return vp->elements[index + n]; }

    Iter& operator++() {
        ++index;
        return *this;
    }
    Iter operator++(int) {
        Iter old = *this;
        ++index;
        return old;
    }
    Iter& operator--() {
        --index;
        return *this;
    }
    Iter operator--(int) {
        Iter old = *this;
        --index;
        return old;
    }
    Iter& operator+=(difference_type n) {
        index += static_cast<int>(n);
        return *this;
    }
    Iter& operator-=(difference_type n) {
        index -= static_cast<int>(n);
        return *this;
    }
    friend Iter operator+(Iter it, difference_type n) { return it += n; }
    friend Iter operator+(difference_type n, Iter it) { return it += n; }
    friend Iter operator-(Iter it, difference_type n) { return it -= n; }

    friend difference_type operator-(const Iter& a, const Iter& b) {
        sameVector(a, b);
        return static_cast<difference_type>(a.index) - b.index;
    }
    friend bool operator==(const Iter& a, const Iter& b) {
        return a.vp == b.vp && a.index == b.index;
    }
    friend bool operator!=(const Iter& a, const Iter& b) { return !(a == b); }
    friend bool operator<(const Iter& a, const Iter& b) {
        sameVector(a, b);
        return a.index < b.index;
    }
    friend bool operator>(const Iter& a, const Iter& b) { return b < a; }
    friend bool operator<=(const Iter& a, const Iter& b) { return !(b < a); }
    friend bool operator>=(const Iter& a, const Iter& b) { return !(a < b); }

  private:
    friend class Vector;
    template <bool>
    friend class Iter;

    static void sameVector(const Iter& a, const Iter& b) {
        if (a.vp != b.vp)
            error("Iterators are in different vectors");
    }

    VectorPtr vp = nullptr;
    int index = 0;
};

template <typename T>
Vector<T>::Vector(int n, const T& value) {
    if (n <= 0)
        return;
    elements = new T[n];
    cap = n;
    for (int i = 0; i < n; i++)
        elements[i] = value;
    count = n;
}

template <typename T>
Vector<T>::Vector(const Vector& other) {
    if (other.cap == 0)
        return;
    T* copy = new T[other.cap];
    try {
        for (int i = 0; i < other.count; i++)
            copy[i] = other.elements[i];
    } catch (...) {
        delete[] copy;
        throw;
    }
    elements = copy;
    cap = other.cap;
    count = other.count;
}

template <typename T>
Vector<T>& Vector<T>::operator=(const Vector& other) {
    if (this != &other) {
        Vector copy(other);
        swap(copy);
    }
    return *this;
}

template <typename T>
T Vector<T>::get(int index) const {
    if (index < 0 || index >= count)
        error("get: index out of range");
    return elements[index];
}

template <typename T>
T& Vector<T>::operator[](int index) {
    if (index < 0 || index >= count)
        error("Selection index out of range");
    return elements[index];
}

template <typename T>
const T& Vector<T>::operator[](int index) const {
    if (index < 0 || index >= count)
        error("Selection index out of range");
    return elements[index];
}

template <typename T>
void Vector<T>::insert(int index, const T& value) {
    // The value may be one of our own elements, which growing would release.
    T item(value);
    if (count == cap)
        grow();
    if (index < 0 || index > count)
        error("insert: index out of range");
    for (int i = count; i > index; i--)
        elements[i] = elements[i - 1];
    elements[index] = item;
    count++;
}

template <typename T>
void Vector<T>::remove(int index) {
    if (index < 0 || index >= count)
        error("remove: index out of range");
    for (int i = index; i < count - 1; i++)
        elements[i] = elements[i + 1];
    count--;
    elements[count] = T();  // drop what the vacated slot still holds
}

template <typename T>
void Vector<T>::grow() {
    int newCap = cap * 2 > 1 ? cap * 2 : 1;
    T* bigger = new T[newCap];
    try {
        for (int i = 0; i < count; i++)
            bigger[i] = elements[i];
    } catch (...) {
        delete[] bigger;
        throw;
    }
    delete[] elements;
    elements = bigger;
    cap = newCap;
}

template <typename T>
void Vector<T>::swap(Vector& other) noexcept {
    std::swap(elements, other.elements);
    std::swap(cap, other.cap);
    std::swap(count, other.count);
}
