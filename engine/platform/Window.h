#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Delegate.h"

namespace engine {

// Which OpenGL the window's context speaks. Both run the same renderer: its shaders take their
// version line and precision from the profile.
enum class GlProfile {
    Desktop, // OpenGL 3.3 core
    Es,      // OpenGL ES 3.0, as phones and browsers (WebGL2) have it
};

struct WindowOptions {
    std::string title = "Gearstack";
    GlProfile profile = GlProfile::Desktop;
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

// What a phone's OS tells the application about its life, in the order they come.
enum class AppEvent {
    WillEnterBackground, // about to be hidden: save now, the process may be killed at any time after
    DidEnterBackground,
    WillEnterForeground,
    DidEnterForeground, // visible and running again
    Terminating,        // the OS ends the process
};
using AppEventHandler = Delegate<void(AppEvent)>;

// No window could be made (no display, no GL 3.3 or ES 3.0). The message says why.
class WindowError : public std::runtime_error {
public:
    explicit WindowError(const std::string& what) : std::runtime_error(what) {}
};

// The SDL window with its OpenGL 3.3 core or OpenGL ES 3.0 context. Owns SDL's video subsystem while it
// lives; one at a time. Touch and the left mouse button arrive as one pointer path (pointer -1 for the mouse,
// 0.. for fingers), in logical pixels (Screen).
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
    // Called from PumpEvents for each application event, before the events after it are fed.
    void SetAppEventHandler(AppEventHandler handler);
    // Between DidEnterBackground (or WillEnterBackground) and DidEnterForeground.
    bool InBackground() const;
    // Sleeps until an OS event waits or `ms` milliseconds have passed (a frame loop in the
    // background draws nothing).
    void WaitForEvents(int ms);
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
    GlProfile Profile() const;
    // GL_VERSION of the context, as the driver words it.
    std::string GlVersion() const;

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
