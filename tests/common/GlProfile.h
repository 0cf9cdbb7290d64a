#pragma once

#include <cstdlib>
#include <string>

#include "engine/platform/Window.h"

namespace engine::testing {

// The profile the window and GL tests open their context with. CTest runs those suites twice:
// as they are (OpenGL 3.3 core) and, prefixed "gles:", with GS_GL_PROFILE=es (OpenGL ES 3.0).
inline GlProfile TestGlProfile() {
    const char* p = std::getenv("GS_GL_PROFILE");
    return p && std::string(p) == "es" ? GlProfile::Es : GlProfile::Desktop;
}

// The same choice for a run of the program.
inline std::string TestGlProfileFlag() {
    return TestGlProfile() == GlProfile::Es ? " --gles" : "";
}

} // namespace engine::testing
