#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/Input.h"

namespace game {

// --record and --replay: the input events of a headless run, each with the number of the frame
// after which it was given. On the virtual clock the same store, seed and record end in the same
// store contents.
//
// The file is text: "gearstack-input 1", then "seed <n>" when the run was seeded, one line per
// event, and last "end <frame>", the frame after which the recorded run stopped:
//   <frame> down|move|up <pointer> <x> <y>
//   <frame> keydown|keyup <key code>
//   <frame> releaseall
class InputRecorder {
public:
    // Starts writing every injected event to `path`; throws std::runtime_error when it cannot.
    InputRecorder(const std::string& path, std::optional<uint32_t> seed);
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;
    // Stops observing input and closes the file.
    ~InputRecorder();

    // The run stops after `frame`: written as the record's end.
    void End(uint64_t frame);

private:
    void Write(const engine::InjectedInput& event);

    std::FILE* _file = nullptr;
    bool _ended = false;
};

class InputReplay {
public:
    // Reads the whole record; throws std::runtime_error naming the line of a malformed one.
    explicit InputReplay(const std::string& path);

    // Gives the events recorded after frame `frame`; call after every frame.
    void AfterFrame(uint64_t frame);
    // The frame after which the recorded run stopped.
    uint64_t EndFrame() const { return _end; }
    std::optional<uint32_t> Seed() const { return _seed; }
    size_t EventCount() const { return _events.size(); }

private:
    struct Entry {
        uint64_t frame;
        engine::InjectedInput event;
    };
    std::vector<Entry> _events;
    size_t _next = 0;
    uint64_t _end = 0;
    std::optional<uint32_t> _seed;
};

} // namespace game
