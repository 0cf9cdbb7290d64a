#include "engine/platform/OpenLink.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include <SDL.h>
#include <unistd.h>

#include "engine/core/Log.h"

namespace engine {

namespace {
std::vector<std::string>& Opened() {
    static std::vector<std::string> opened;
    return opened;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), s.begin(),
                      [](char p, char c) { return p == std::tolower(static_cast<unsigned char>(c)); });
}

#if defined(__unix__) && !defined(__ANDROID__)
// SDL hands the link to xdg-open in a grandchild process and reports success whether or not
// the program exists, so without one a tap would quietly do nothing.
bool HasLinkOpener() {
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!dirs.empty()) {
        const size_t colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        if (!dir.empty() && access((std::string(dir) + "/xdg-open").c_str(), X_OK) == 0) return true;
        if (colon == std::string_view::npos) break;
        dirs.remove_prefix(colon + 1);
    }
    return false;
}
#else
bool HasLinkOpener() {
    return true;
}
#endif
} // namespace

bool IsWebLink(std::string_view url) {
    std::string_view rest;
    if (StartsWithNoCase(url, "https://"))
        rest = url.substr(8);
    else if (StartsWithNoCase(url, "http://"))
        rest = url.substr(7);
    else
        return false;
    // A host first; no blanks or control characters anywhere (the opener takes one argument).
    if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#') return false;
    return std::none_of(url.begin(), url.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7F;
    });
}

bool OpenLink(std::string_view url) {
    if (!IsWebLink(url)) {
        LogWarning("not opening '" + std::string(url) + "': only http and https links are opened");
        return false;
    }
    Opened().emplace_back(url);
    // Tests and headless runs must never start a browser. SDL's video outlives the windows of
    // tests, so ask for a window that is still there.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || !SDL_GL_GetCurrentWindow()) return false;
    if (!HasLinkOpener()) {
        LogWarning("no program opens links here (xdg-open is missing): " + Opened().back());
        return false;
    }
    if (SDL_OpenURL(Opened().back().c_str()) != 0) {
        LogWarning("the link could not be opened (" + std::string(SDL_GetError()) + "): " + Opened().back());
        return false;
    }
    return true;
}

const std::vector<std::string>& OpenedLinks() {
    return Opened();
}

void ResetOpenedLinksForTests() {
    Opened().clear();
}

} // namespace engine
