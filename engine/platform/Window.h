#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include <glm/glm.hpp>

namespace engine {

struct WindowOptions {
    std::string title = "Gearstack";
    // Window units; portrait by default.
    int width = 540;
    int height = 960;
    bool resizable = true;
    bool hidden = false;
    // Multisampling; falls back to none where the display cannot.
    int samples = 4;
    // Whether Screen::SetResolution's full-screen wish may take over the display (a phone; not
    // a desktop window).
    bool allowFullScreen = false;
};

// No window could be made (no display, no GL 3.3). The message says why.
class WindowError : public std::runtime_error {
public:
    explicit WindowError(const std::string& what) : std::runtime_error(what) {}
};

// The SDL window with its OpenGL 3.3 core context. Owns SDL's video subsystem while it lives;
// one at a time. Touch and the left mouse button arrive as one pointer path (pointer -1 for the
// mouse, 0.. for fingers), in logical pixels (Screen).
class Window {
public:
    // Throws WindowError. Honours SDL_VIDEODRIVER (offscreen gives GL through EGL with no display).
    explicit Window(const WindowOptions& options = {});
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();

    // Feeds the waiting OS events to Input (and to Dear ImGui's platform backend when it runs);
    // applies changed Screen settings. Returns false once the user asked to quit.
    bool PumpEvents();
    bool QuitRequested() const;
    void RequestQuit();
    void SwapBuffers();
    void ApplyScreenSettings();

    glm::ivec2 Size() const;
    // Asks for a new size in window units, as a person dragging its border would; Screen follows
    // at once. [Limits: width, height > 0]
    void Resize(int width, int height);
    glm::ivec2 DrawableSize() const;
    // The back buffer has an alpha channel (the renderer's shadows use it).
    bool HasAlpha() const;
    int Samples() const;
    std::string VideoDriver() const;

    // Dear ImGui's SDL2 platform backend, for the renderer (see ImGuiBridge.h).
    void InitImGuiPlatform();
    void ShutdownImGuiPlatform();
    // Its NewFrame, then DisplaySize, framebuffer scale and mouse position in logical pixels.
    void ImGuiPlatformNewFrame();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace engine
