#pragma once

#include <optional>
#include <string>

namespace engine {

// Files through SDL's file abstraction (SDL_RWops), so that the game reads its data the same
// way from a folder on a desktop and from the packed assets of an Android APK (where a relative
// path names an asset inside the package).
namespace Storage {

// The whole file, or nothing when it cannot be opened or read; `error` then says why.
std::optional<std::string> ReadFile(const std::string& path, std::string* error = nullptr);
// Whether the file can be opened for reading.
bool CanRead(const std::string& path);
// SDL's per-application folder for files the game writes (created if missing), ending in '/';
// empty when the platform gives none. On Linux: $XDG_DATA_HOME/<app>/ or
// ~/.local/share/<app>/; on Android: the app's internal storage.
std::string PrefFolder(const std::string& app);

} // namespace Storage

} // namespace engine
