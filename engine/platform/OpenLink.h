#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Opens `url` with the system's link opener (the default browser) once the program has a
// window (SDL's video subsystem is running); headless, the call is only recorded. Every call
// is recorded either way. Returns whether the system accepted the link. Main thread only.
bool OpenLink(std::string_view url);
// Every link asked for since start (or the last reset), oldest first.
const std::vector<std::string>& OpenedLinks();
void ResetOpenedLinksForTests();

} // namespace engine
