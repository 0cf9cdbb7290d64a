/*
 * Gives each Handled a slot in one shared table and resolves handles back to live targets, reusing
 * freed slots through a linked list.
 */
#include "engine/core/Handle.h"

#include <vector>

namespace engine {

namespace {
struct Slot {
    Handled* target = nullptr;
    uint32_t generation = 0;
    uint32_t nextFree = 0;
};

struct Table {
    std::vector<Slot> slots{Slot{}}; // slot 0 stays the null handle
    uint32_t freeHead = 0;
};

Table& TheTable() {
    static Table table;
    return table;
}
} // namespace

Handled* detail::Lookup(Handle h) {
    auto& t = TheTable();
    if (h.index == 0 || h.index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[h.index];
    // If slot 5 is freed and reused, its generation goes from 0 to 1, so the old handle {5, 0}
    // gives null.
    return s.generation == h.generation ? s.target : nullptr;
}

Handled::Handled() {
    auto& t = TheTable();
    uint32_t index;
    // Zero marks the end of the free list, since slot 0 is never given out.
    if (t.freeHead != 0) {
        index = t.freeHead;
        t.freeHead = t.slots[index].nextFree;
    } else {
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.emplace_back();
    }
    Slot& s = t.slots[index];
    s.target = this;
    s.nextFree = 0;
    _handle = Handle{index, s.generation};
}

Handled::Handled(const Handled&) : Handled() {}

Handled::~Handled() {
    auto& t = TheTable();
    Slot& s = t.slots[_handle.index];
    s.target = nullptr;
    ++s.generation; // every Ref to this slot is now dead
    s.nextFree = t.freeHead;
    t.freeHead = _handle.index;
}

} // namespace engine
