#include "engine/platform/OpenLink.h"

#include <SDL.h>

namespace engine {

namespace {
std::vector<std::string>& Opened() {
    static std::vector<std::string> opened;
    return opened;
}
} // namespace

bool OpenLink(std::string_view url) {
    Opened().emplace_back(url);
    // Tests and headless runs must never start a browser.
    if (url.empty() || SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    return SDL_OpenURL(Opened().back().c_str()) == 0;
}

const std::vector<std::string>& OpenedLinks() {
    return Opened();
}

void ResetOpenedLinksForTests() {
    Opened().clear();
}

} // namespace engine
