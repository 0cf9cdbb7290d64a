#pragma once

#include <string_view>

namespace engine {

// Facts about the running program fixed when it was built.
struct AppInfo {
    // The application's version string ("0.1.0"), from the project's version in the build.
    static constexpr std::string_view Version() { return GS_VERSION; }
};

} // namespace engine
