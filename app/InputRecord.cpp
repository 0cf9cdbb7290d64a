/*
 * Writes injected input events to a text file and plays such a file back frame by frame. The
 * recorder observes input for as long as it lives and stamps each event with the number of frames
 * completed. End must be called before it goes away, because the replay refuses a record without
 * an end line. The replay parses and checks the whole file in its constructor, and AfterFrame then
 * injects what is due. Both sides use the same header and event words, so a format change has to
 * be made in both.
 */
#include "app/InputRecord.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/core/World.h"

namespace game {

namespace {
// The reader compares the whole first line with this, so even a trailing space makes a record
// unreadable.
constexpr const char* kHeader = "gearstack-input 1";

const char* KindName(engine::InjectedInput::Kind kind) {
    using Kind = engine::InjectedInput::Kind;
    switch (kind) {
    case Kind::PointerDown:
        return "down";
    case Kind::PointerMove:
        return "move";
    case Kind::PointerUp:
        return "up";
    case Kind::KeyDown:
        return "keydown";
    case Kind::KeyUp:
        return "keyup";
    case Kind::ReleaseAll:
        break;
    }
    return "releaseall";
}
} // namespace

InputRecorder::InputRecorder(const std::string& path, std::optional<uint32_t> seed) {
    _file = std::fopen(path.c_str(), "w");
    if (!_file) throw std::runtime_error("cannot write the input record '" + path + "'");
    std::fprintf(_file, "%s\n", kHeader);
    if (seed) std::fprintf(_file, "seed %u\n", *seed);
    // Set after the header and seed are written, so no event can come before them. The callback
    // holds this object's address, so the object must not move while it is set.
    engine::Input::SetInjectionObserver([this](const engine::InjectedInput& e) { Write(e); });
}

InputRecorder::~InputRecorder() {
    // Taken off before the file closes, or a later event would be written to a closed file.
    engine::Input::SetInjectionObserver({});
    if (_file) std::fclose(_file);
}

void InputRecorder::Write(const engine::InjectedInput& e) {
    // The reader accepts no event after the end line, so late ones are dropped.
    if (_ended) return;
    // The frames completed so far: the event is delivered in the next one.
    engine::World* world = engine::World::CurrentOrNull();
    // An event given after frame 12 is stored with 12, and the replay gives it again in
    // AfterFrame(12). Without a world the number is 0.
    const unsigned long long frame = world ? world->GetTime().FrameCount() : 0;
    using Kind = engine::InjectedInput::Kind;
    switch (e.kind) {
    case Kind::PointerDown:
    case Kind::PointerMove:
    case Kind::PointerUp:
        // Nine significant digits bring a float back exactly.
        std::fprintf(_file, "%llu %s %d %.9g %.9g\n", frame, KindName(e.kind), e.pointerId,
                     double(e.position.x), double(e.position.y));
        break;
    case Kind::KeyDown:
    case Kind::KeyUp:
        std::fprintf(_file, "%llu %s %d\n", frame, KindName(e.kind), int(e.key));
        break;
    case Kind::ReleaseAll:
        std::fprintf(_file, "%llu releaseall\n", frame);
        break;
    }
}

void InputRecorder::End(uint64_t frame) {
    if (_ended) return;
    std::fprintf(_file, "end %llu\n", static_cast<unsigned long long>(frame));
    // Puts the finished record in the file now and not only when the recorder is destroyed.
    std::fflush(_file);
    _ended = true;
}

InputReplay::InputReplay(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read the input record '" + path + "'");
    std::string line;
    int number = 0;
    // Captures by reference, so the message shows the line and number reached at the time of the
    // call. It always throws, so the code after a call can rely on the check.
    auto fail = [&](const std::string& why) {
        throw std::runtime_error(path + ":" + std::to_string(number) + ": " + why + ": '" + line + "'");
    };
    if (!std::getline(in, line) || line != kHeader) {
        number = 1;
        fail("not an input record (it starts with \"" + std::string(kHeader) + "\")");
    }
    number = 1;
    bool ended = false;
    while (std::getline(in, line)) {
        ++number;
        // Blank lines are skipped but still counted, which keeps the numbers in error messages
        // right; they may even follow the end.
        if (line.empty()) continue;
        if (ended) fail("nothing may follow the end");
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "seed") {
            uint32_t seed = 0;
            // A seed is accepted anywhere before the end, and a later one replaces an earlier one.
            if (!(words >> seed)) fail("a seed needs a number");
            _seed = seed;
            continue;
        }
        if (first == "end") {
            if (!(words >> _end)) fail("the end needs a frame number");
            ended = true;
            continue;
        }
        Entry entry{};
        std::string kind;
        try {
            entry.frame = std::stoull(first);
        } catch (const std::exception&) {
            // Both a word that is no number and a number too large for the type arrive here, as
            // stoull throws for each.
            fail("expected a frame number");
        }
        // AfterFrame goes through the list with a single index and needs it sorted. Frames 12, 12,
        // 15 are fine; 12 followed by 11 is not.
        if (!_events.empty() && entry.frame < _events.back().frame) fail("the frames go back");
        words >> kind;
        using Kind = engine::InjectedInput::Kind;
        engine::InjectedInput& e = entry.event;
        if (kind == "down" || kind == "move" || kind == "up") {
            e.kind = kind == "down"   ? Kind::PointerDown
                     : kind == "move" ? Kind::PointerMove
                                      : Kind::PointerUp;
            if (!(words >> e.pointerId >> e.position.x >> e.position.y))
                fail("a pointer event needs id, x and y");
        } else if (kind == "keydown" || kind == "keyup") {
            e.kind = kind == "keydown" ? Kind::KeyDown : Kind::KeyUp;
            int code = 0;
            if (!(words >> code)) fail("a key event needs a key code");
            e.key = engine::KeyCode(code);
        } else if (kind == "releaseall") {
            e.kind = Kind::ReleaseAll;
        } else {
            fail("unknown event '" + kind + "'");
        }
        _events.push_back(entry);
    }
    if (!ended) fail("the record has no end (the recorded run did not finish)");
}

void InputReplay::AfterFrame(uint64_t frame) {
    // Compares with <= so that events of a frame number that was passed over are still given. With
    // events at 3, 3 and 7, AfterFrame(3) gives two and AfterFrame(8) the third, in file order.
    while (_next < _events.size() && _events[_next].frame <= frame)
        engine::Input::Inject(_events[_next++].event);
}

} // namespace game
