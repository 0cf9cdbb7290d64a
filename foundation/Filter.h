#pragma once

#include <cstddef>
#include <new>
#include <stdexcept>
#include <unordered_set>
#include <vector>

namespace game {

namespace detail {
// Keeps the set's freed nodes for its next inserts, so objects that keep joining and leaving a
// filter (pooled cars) stop allocating once as many have been in it at once as ever will be.
// Bucket arrays come and go through the heap as usual. Main thread only, like the filters.
template <class T>
struct FilterNodeAllocator {
    using value_type = T;
    FilterNodeAllocator() noexcept = default;
    template <class U>
    FilterNodeAllocator(const FilterNodeAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n == 1 && !FreeNodes().empty()) {
            T* node = FreeNodes().back();
            FreeNodes().pop_back();
            return node;
        }
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (n == 1) {
            try {
                FreeNodes().push_back(p);
                return;
            } catch (...) {
            }
        }
        ::operator delete(p);
    }
    friend bool operator==(const FilterNodeAllocator&, const FilterNodeAllocator&) noexcept { return true; }

private:
    // Never freed: the nodes stay for the life of the process, like the filters.
    static std::vector<T*>& FreeNodes() {
        static std::vector<T*>* nodes = new std::vector<T*>();
        return *nodes;
    }
};
} // namespace detail

// The live objects of one kind: a set for membership and a list in insertion order. A walk
// visits the newest first; the visited item may remove itself; items added during a walk are
// first visited by the next walk. The cursor lives in the filter, so only one walk of a given
// filter may run at a time. Walking allocates nothing.
template <class T>
class Filter {
public:
    bool IsReadOnly() const { return false; }

    void Add(T* item) {
        if (_data.insert(item).second) _list.push_back(item);
    }

    bool Remove(T* item) {
        if (_data.erase(item) == 0) return false;
        for (int i = static_cast<int>(_list.size()) - 1; i >= 0; --i)
            if (_list[size_t(i)] == item) {
                _list.erase(_list.begin() + i);
                // Removing an item the walk has not reached yet would shift the current one
                // down; move the cursor with it so no remaining item is skipped.
                if (i < _enumerator) --_enumerator;
                break;
            }
        return true;
    }

    bool Contains(T* item) const { return _data.count(item) != 0; }
    int Count() const { return static_cast<int>(_list.size()); }
    // Also ends a walk of this filter that is under way: nothing is left to visit.
    void Clear() {
        _data.clear();
        _list.clear();
        _enumerator = 0;
    }
    [[noreturn]] void CopyTo(T** /*array*/, int /*index*/) const {
        throw std::logic_error("not implemented");
    }

    // Enumeration: the filter is its own enumerator.
    Filter& GetEnumerator() {
        Reset();
        return *this;
    }
    bool MoveNext() { return --_enumerator >= 0; }
    T* Current() const {
        if (_enumerator < 0 || _enumerator >= static_cast<int>(_list.size()))
            throw std::out_of_range("filter enumeration is outside the list");
        return _list[size_t(_enumerator)];
    }
    void Reset() { _enumerator = static_cast<int>(_list.size()); }
    void Dispose() {}

    // for (T* item : filter) — the same walk.
    struct Sentinel {};
    struct Iterator {
        Filter* filter;
        bool valid;
        T* operator*() const { return filter->Current(); }
        Iterator& operator++() {
            valid = filter->MoveNext();
            return *this;
        }
        bool operator!=(Sentinel) const { return valid; }
    };
    Iterator begin() {
        Reset();
        return Iterator{this, MoveNext()};
    }
    Sentinel end() { return {}; }

    // The members in insertion order (oldest first), for inspection.
    const std::vector<T*>& Items() const { return _list; }

private:
    std::unordered_set<T*, std::hash<T*>, std::equal_to<T*>, detail::FilterNodeAllocator<T*>> _data;
    std::vector<T*> _list;
    int _enumerator = 0;
};

} // namespace game
