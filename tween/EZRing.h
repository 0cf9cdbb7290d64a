#pragma once

#include <cstddef>
#include <vector>

namespace game {

// A first-in first-out queue on one growing buffer. Unlike std::deque it never allocates once it
// has reached its largest size, however often items go round (a looping tween moves its head to
// its tail every cycle). For small trivially copyable items (pointers).
template <class T>
class EZRing {
public:
    explicit EZRing(size_t capacity = 0) { Reserve(capacity); }

    bool Empty() const { return _size == 0; }
    size_t Size() const { return _size; }
    size_t Capacity() const { return _items.size(); }

    T& Front() { return _items[_head]; }
    // The i-th item from the head. [Limits: i < Size()]
    T& operator[](size_t i) { return _items[Wrap(_head + i)]; }

    void PushBack(T item) {
        if (_size == _items.size()) Reserve(_items.empty() ? 4 : _items.size() * 2);
        _items[Wrap(_head + _size)] = item;
        ++_size;
    }
    // [Limits: !Empty()]
    T PopFront() {
        T item = _items[_head];
        _head = Wrap(_head + 1);
        --_size;
        return item;
    }
    void Clear() {
        _head = 0;
        _size = 0;
    }

    // Grows the buffer to at least `capacity`, keeping the order.
    void Reserve(size_t capacity) {
        if (capacity <= _items.size()) return;
        std::vector<T> grown(capacity);
        for (size_t i = 0; i < _size; ++i)
            grown[i] = (*this)[i];
        _items.swap(grown);
        _head = 0;
    }

private:
    size_t Wrap(size_t i) const { return i >= _items.size() ? i - _items.size() : i; }

    std::vector<T> _items;
    size_t _head = 0;
    size_t _size = 0;
};

} // namespace game
