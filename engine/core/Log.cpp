#include "engine/core/Log.h"

#include <cstdio>

namespace engine {

namespace {
// Never destroyed: the preference store logs from its own static destructor at exit.
LogSink& Sink() {
    static LogSink* sink = new LogSink;
    return *sink;
}
} // namespace

void Log(LogLevel level, std::string_view message) {
    if (auto& sink = Sink()) {
        sink(level, message);
        return;
    }
    const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(message.size()), message.data());
}

LogSink SetLogSink(LogSink sink) {
    LogSink old = std::move(Sink());
    Sink() = std::move(sink);
    return old;
}

} // namespace engine
