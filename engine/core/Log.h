#pragma once

#include <functional>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// One line to the log. Tests may install a sink to capture or silence lines.
void Log(LogLevel level, std::string_view message);
inline void LogInfo(std::string_view m) { Log(LogLevel::Info, m); }
inline void LogWarning(std::string_view m) { Log(LogLevel::Warning, m); }
inline void LogError(std::string_view m) { Log(LogLevel::Error, m); }

using LogSink = std::function<void(LogLevel, std::string_view)>;
// Replaces the sink (stderr by default); returns the previous one. An empty sink restores stderr.
LogSink SetLogSink(LogSink sink);

} // namespace engine
