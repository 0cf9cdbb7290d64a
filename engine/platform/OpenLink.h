#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// An absolute http or https address with a host and no blanks or control characters.
bool IsWebLink(std::string_view url);
// Opens `url` with the system's link opener (the default browser) once the program has a
// window (SDL's video subsystem is running); headless, the call is only recorded. Anything but
// a web link (IsWebLink) is refused with a warning and neither opened nor recorded. Returns
// whether the system took the link: false headless, when refused, or when nothing on this system
// opens links. Main thread only.
bool OpenLink(std::string_view url);
// Every web link asked for since start (or the last reset), oldest first.
const std::vector<std::string>& OpenedLinks();
void ResetOpenedLinksForTests();

} // namespace engine
