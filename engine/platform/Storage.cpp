#include "engine/platform/Storage.h"

#include <SDL.h>

namespace engine {

namespace {
constexpr Sint64 kLargestHint = Sint64(1) << 30;
} // namespace

std::optional<std::string> Storage::ReadFile(const std::string& path, std::string* error) {
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) {
        if (error) *error = SDL_GetError();
        return std::nullopt;
    }
    std::string data;
    // The size is known for files and APK assets, and only a hint: a folder opened as a file
    // answers some huge number (then reading fails below).
    if (const Sint64 size = SDL_RWsize(rw); size > 0 && size <= kLargestHint) data.reserve(size_t(size));
    char buf[16384];
    size_t got = 0;
    // SDL_RWread answers 0 both at the end and on an error (a folder); only the error sets a
    // message.
    SDL_ClearError();
    while ((got = SDL_RWread(rw, buf, 1, sizeof buf)) > 0)
        data.append(buf, got);
    const bool failed = *SDL_GetError() != '\0';
    if (SDL_RWclose(rw) != 0 || failed) {
        if (error) *error = SDL_GetError();
        return std::nullopt;
    }
    return data;
}

bool Storage::CanRead(const std::string& path) {
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) return false;
    SDL_ClearError();
    char c = 0;
    const bool ok = SDL_RWread(rw, &c, 1, 1) == 1 || *SDL_GetError() == '\0';
    SDL_RWclose(rw);
    return ok;
}

std::string Storage::PrefFolder(const std::string& app) {
    char* p = SDL_GetPrefPath("", app.c_str());
    if (!p) return {};
    std::string folder(p);
    SDL_free(p);
    return folder;
}

} // namespace engine
