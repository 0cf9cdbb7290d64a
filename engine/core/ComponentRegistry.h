#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// A component's place in a ComponentRegistry. A copy (a template instance) starts unregistered.
struct RegistrySlot {
    int32_t index = -1;
    RegistrySlot() = default;
    RegistrySlot(const RegistrySlot&) {}
    RegistrySlot& operator=(const RegistrySlot&) { return *this; }
};

// The enabled components of one type, so a system visits them without walking the scene.
// Adding and removing are O(1); removing moves the last entry into the hole, so the order is the
// order of enabling only until something is removed. T must offer `RegistrySlot& Slot()`.
template <class T>
class ComponentRegistry {
public:
    void Add(T& item) {
        RegistrySlot& s = item.Slot();
        if (s.index >= 0) return;
        s.index = int32_t(_items.size());
        _items.push_back(&item);
    }
    void Remove(T& item) {
        RegistrySlot& s = item.Slot();
        if (s.index < 0) return;
        T* last = _items.back();
        _items[size_t(s.index)] = last;
        last->Slot().index = s.index;
        _items.pop_back();
        s.index = -1;
    }
    const std::vector<T*>& Items() const { return _items; }
    size_t Size() const { return _items.size(); }

private:
    std::vector<T*> _items;
};

} // namespace engine
