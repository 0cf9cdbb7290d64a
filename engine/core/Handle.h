#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace engine {

// Raised when a Ref whose target has been destroyed is dereferenced.
class DeadObjectError : public std::runtime_error {
public:
    explicit DeadObjectError(const std::string& what) : std::runtime_error(what) {}
};

// Identity of a live engine object: a slot and the slot's generation when it was taken.
struct Handle {
    uint32_t index = 0; // 0 is the null handle
    uint32_t generation = 0;
    friend bool operator==(Handle, Handle) = default;
    explicit operator bool() const { return index != 0; }
};

class Handled;

namespace detail {
// The live target of a handle, or null when the slot was freed or reused.
Handled* Lookup(Handle h);
} // namespace detail

// Base of everything a Ref can point at (objects and components). Each instance owns one
// handle slot from construction to destruction; a copy gets a slot of its own.
class Handled {
public:
    Handled();
    Handled(const Handled&);
    Handled& operator=(const Handled&) { return *this; }
    virtual ~Handled();

    Handle GetHandle() const { return _handle; }

private:
    Handle _handle;
};

} // namespace engine

template <>
struct std::hash<engine::Handle> {
    size_t operator()(engine::Handle h) const noexcept {
        return std::hash<uint64_t>{}((uint64_t(h.generation) << 32) | h.index);
    }
};
