#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace engine::testing {

// Catches every log line while it lives, off stderr, for the test to read; the sink before it
// comes back when it goes, also when an assertion ends the test early.
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };

    LogCapture() {
        _previous = SetLogSink([this](LogLevel level, std::string_view text) {
            _lines.push_back({level, std::string(text)});
        });
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    ~LogCapture() { SetLogSink(std::move(_previous)); }

    const std::vector<Line>& Lines() const { return _lines; }
    // The texts of the lines at `level` (of every line without one), in order.
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const Line& l : _lines)
            out.push_back(l.text);
        return out;
    }
    std::vector<std::string> Texts(LogLevel level) const {
        std::vector<std::string> out;
        for (const Line& l : _lines)
            if (l.level == level) out.push_back(l.text);
        return out;
    }
    // Lines at `level` that contain `part`.
    int Count(LogLevel level, std::string_view part = {}) const {
        int n = 0;
        for (const Line& l : _lines)
            n += l.level == level && l.text.find(part) != std::string::npos;
        return n;
    }
    // Warnings and errors.
    int Problems() const { return Count(LogLevel::Warning) + Count(LogLevel::Error); }
    void Clear() { _lines.clear(); }

private:
    LogSink _previous;
    std::vector<Line> _lines;
};

} // namespace engine::testing
