/*
 * Opens an SDL window with a GL context, turns SDL events into Input calls and carries Screen's
 * settings to the window. The constructor creates window and context together, refuses a context
 * of the wrong kind or version, then applies the settings already made. After that PumpEvents
 * drives everything: it drains the queue, converts positions to logical pixels, tells the
 * application handler about life-cycle events, and reapplies settings when Screen's serial has
 * moved. Sizes flow the other way, from SDL into Screen, and the pointer and Dear ImGui
 * conversions read them from there. The Dear ImGui calls do nothing while it has no context.
 */
#include "engine/platform/Window.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include <SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/GlApi.h"
#include "engine/platform/Screen.h"

namespace engine {

namespace {

KeyCode MapKey(SDL_Keycode k) {
    // Letters and digits pass through by number (SDLK_a is 97 and becomes KeyCode 97), so KeyCode
    // has to number them as SDL does.
    if ((k >= SDLK_a && k <= SDLK_z) || (k >= SDLK_0 && k <= SDLK_9)) return KeyCode(int(k));
    switch (k) {
    case SDLK_BACKSPACE:
        return KeyCode::Backspace;
    case SDLK_TAB:
        return KeyCode::Tab;
    case SDLK_RETURN:
        return KeyCode::Return;
    case SDLK_ESCAPE:
        return KeyCode::Escape;
    case SDLK_SPACE:
        return KeyCode::Space;
    case SDLK_DELETE:
        return KeyCode::Delete;
    case SDLK_UP:
        return KeyCode::UpArrow;
    case SDLK_DOWN:
        return KeyCode::DownArrow;
    case SDLK_RIGHT:
        return KeyCode::RightArrow;
    case SDLK_LEFT:
        return KeyCode::LeftArrow;
    case SDLK_RSHIFT:
        return KeyCode::RightShift;
    case SDLK_LSHIFT:
        return KeyCode::LeftShift;
    case SDLK_RCTRL:
        return KeyCode::RightControl;
    case SDLK_LCTRL:
        return KeyCode::LeftControl;
    case SDLK_RALT:
        return KeyCode::RightAlt;
    case SDLK_LALT:
        return KeyCode::LeftAlt;
    default:
        break;
    }
    // Relies on F1 to F12 being consecutive in both enums: F5 is F1 + 4.
    if (k >= SDLK_F1 && k <= SDLK_F12) return KeyCode(int(KeyCode::F1) + int(k - SDLK_F1));
    return KeyCode::None;
}

// Once a window has opened, SDL's video and the GL driver stay loaded until the process ends:
// reopening is cheap, and the driver is never unloaded while its allocations are still counted.
void KeepVideoLoaded() {
    static bool kept = false;
    // SDL counts the users of a subsystem. This extra count is never given back, so the
    // SDL_QuitSubSystem in ~Window does not bring it to zero. When it fails, `kept` stays false
    // and the next window tries again.
    if (kept || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    kept = true;
    SDL_GL_LoadLibrary(nullptr);
}

// The current context's kind and version (major * 10 + minor), from GL_VERSION: "OpenGL ES 3.2
// Mesa 22.3.6" or "4.5 (Core Profile) Mesa 22.3.6".
std::pair<bool, int> ContextVersion() {
    const auto* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // Version 0 is below either minimum, so the constructor turns such a context away.
    if (!v) return {false, 0};
    const bool es = std::strncmp(v, "OpenGL ES ", 10) == 0;
    int major = 0, minor = 0;
    // The ES prefix is 10 characters long and is skipped before parsing: "OpenGL ES 3.2 ..." gives
    // {true, 32}, "4.5 (Core Profile) ..." gives {false, 45}.
    if (std::sscanf(es ? v + 10 : v, "%d.%d", &major, &minor) != 2) return {es, 0};
    return {es, major * 10 + minor};
}

const char* ProfileName(GlProfile p) {
    return p == GlProfile::Es ? "OpenGL ES 3.0" : "OpenGL 3.3 core";
}

} // namespace

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    WindowOptions options;
    bool quit = false;
    bool background = false;
    AppEventHandler appEvents;
    bool alpha = false;
    int samples = 0;
    uint32_t appliedSerial = 0;
    // SDL finger id -> pointer id.
    std::vector<std::pair<SDL_FingerID, int>> fingers;

    // Hands Screen both sizes, which differ on a high-density display: the window's own units and
    // the drawable's device pixels. Needs an open window.
    void UpdateScreenSize() {
        int w = 0, h = 0, dw = 0, dh = 0;
        SDL_GetWindowSize(window, &w, &h);
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        Screen::SetWindowSize(w, h, dw, dh);
        float ddpi = 0.0f;
        // When the display does not tell its density, Screen keeps the value it had.
        if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window), &ddpi, nullptr, nullptr) == 0 && ddpi > 0.0f)
            Screen::SetDpi(ddpi);
    }

    // Gives a new finger its pointer id. The mouse's synthetic finger is -1 and takes no entry in
    // `fingers`.
    int FingerDown(SDL_TouchID touch, SDL_FingerID finger) {
        if (touch == SDL_MOUSE_TOUCHID) return -1;
        // The lowest number no finger holds.
        int id = 0;
        // Numbers are reused: with fingers 0 and 2 down, the next one becomes 1.
        while (std::any_of(fingers.begin(), fingers.end(), [&](const auto& f) { return f.second == id; }))
            ++id;
        fingers.emplace_back(finger, id);
        return id;
    }

    // -2: a finger we never saw go down.
    int FingerId(SDL_TouchID touch, SDL_FingerID finger, bool release) {
        if (touch == SDL_MOUSE_TOUCHID) return -1;
        for (auto it = fingers.begin(); it != fingers.end(); ++it)
            if (it->first == finger) {
                // Copied first, since erasing the entry invalidates the iterator. The erase frees
                // the number for the next finger.
                const int id = it->second;
                if (release) fingers.erase(it);
                return id;
            }
        return -2;
    }

    void App(AppEvent event) const {
        if (appEvents) appEvents(event);
    }

    // SDL gives touch positions as fractions of the window, so (0.5, 0.5) on a 720 x 1280 logical
    // screen is (360, 640).
    static glm::vec2 Logical(float nx, float ny) {
        return {nx * float(Screen::Width()), ny * float(Screen::Height())};
    }
};

// A constructor that throws gets no destructor call, so each failure after SDL has started undoes
// its own steps before throwing.
Window::Window(const WindowOptions& options) : _impl(std::make_unique<Impl>()) {
    Impl& m = *_impl;
    m.options = options;
    // One pointer path: the left mouse button arrives as a finger (SDL_MOUSE_TOUCHID), and the
    // first finger is still mirrored as a mouse for Dear ImGui, which polls the mouse.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "1");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw WindowError(std::string("cannot start SDL video: ") + SDL_GetError());

    // Makes the window and its context for one sample count. Both are made anew on each try
    // because the window's pixel format, multisampling included, is chosen when the window is
    // created. On failure neither is left behind.
    auto attempt = [&](int samples) -> bool {
        SDL_GL_ResetAttributes();
        const bool es = options.profile == GlProfile::Es;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                            es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
        if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
        flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
        m.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    options.width, options.height, flags);
        if (!m.window) return false;
        m.gl = SDL_GL_CreateContext(m.window);
        if (!m.gl) {
            SDL_DestroyWindow(m.window);
            m.window = nullptr;
            return false;
        }
        return true;
    };
    // With 4 samples asked for, a failure leads to a second try with 0; with 0 asked for there is
    // nothing else to try.
    if (!attempt(options.samples) && (options.samples == 0 || !attempt(0))) {
        // The message and the driver name are read before SDL shuts down, which can change both.
        const std::string why = SDL_GetError();
        const char* driver = SDL_GetCurrentVideoDriver();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw WindowError(std::string("cannot open an ") + ProfileName(options.profile) +
                          " window (video driver '" + std::string(driver ? driver : "none") + "'): " + why);
    }
    SDL_GL_MakeCurrent(m.window, m.gl);
    // Comes before the version check, so SDL's video stays loaded even when this context is
    // refused.
    KeepVideoLoaded();
    // The driver may give another kind of context than asked for (or a lower version).
    const auto [gotEs, v] = ContextVersion();
    // Same scale as ContextVersion: on desktop 4.5 counts as 45 and passes, 3.1 counts as 31 and
    // is refused.
    const int needed = options.profile == GlProfile::Es ? 30 : 33;
    if (gotEs != (options.profile == GlProfile::Es) || v < needed) {
        SDL_GL_DeleteContext(m.gl);
        SDL_DestroyWindow(m.window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw WindowError(std::string(ProfileName(options.profile)) + " is needed, the context offers " +
                          (gotEs ? "OpenGL ES " : "OpenGL ") + std::to_string(v / 10) + "." +
                          std::to_string(v % 10));
    }
    // Asks what was really granted, since the attributes set before were only requests; the sample
    // count is 0 after the fallback.
    int alphaBits = 0;
    SDL_GL_GetAttribute(SDL_GL_ALPHA_SIZE, &alphaBits);
    m.alpha = alphaBits >= 8;
    SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &m.samples);
    m.UpdateScreenSize();
    // Called without comparing serials, so settings made before the window opened take effect too.
    ApplyScreenSettings();
}

// Goes from user to used: the Dear ImGui backend holds the window and context, and the context
// belongs to the window.
Window::~Window() {
    Impl& m = *_impl;
    ShutdownImGuiPlatform();
    if (m.gl) SDL_GL_DeleteContext(m.gl);
    if (m.window) SDL_DestroyWindow(m.window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool Window::PumpEvents() {
    Impl& m = *_impl;
    // The SDL2 backend sets BackendPlatformUserData while it is initialised, so this tells whether
    // it can take events.
    const bool imgui = ImGui::GetCurrentContext() && ImGui::GetIO().BackendPlatformUserData;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // Dear ImGui sees every event, including the key repeats and mirrored mouse motion that
        // Input does not get.
        if (imgui) ImGui_ImplSDL2_ProcessEvent(&e);
        switch (e.type) {
        case SDL_QUIT:
            m.quit = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            // A finger held while the app leaves never comes up.
            if (!m.background) {
                // Runs on the first of the two background events only. Once `fingers` is empty, a
                // late motion or release of an old finger gets -2 from FingerId and is dropped.
                Input::InjectReleaseAll();
                m.fingers.clear();
            }
            // Set before the handler runs, so InBackground() already answers true inside it.
            m.background = true;
            m.App(e.type == SDL_APP_WILLENTERBACKGROUND ? AppEvent::WillEnterBackground
                                                        : AppEvent::DidEnterBackground);
            break;
        case SDL_APP_WILLENTERFOREGROUND:
            // The app still counts as in the background here; only DidEnterForeground clears the
            // flag.
            m.App(AppEvent::WillEnterForeground);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            m.background = false;
            m.App(AppEvent::DidEnterForeground);
            break;
        case SDL_APP_TERMINATING:
            m.App(AppEvent::Terminating);
            break;
        case SDL_WINDOWEVENT:
            // A key let go while another window has the focus sends no key-up here, so losing the
            // focus releases everything held.
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
                m.UpdateScreenSize();
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                Input::InjectReleaseAll();
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Input hears of a press once, not again for each automatic repeat.
            if (e.key.repeat) break;
            // Uses the keycode, which follows the keyboard layout, not the key's physical place.
            // Keys without a mapping are dropped.
            if (const KeyCode k = MapKey(e.key.keysym.sym); k != KeyCode::None) {
                if (e.type == SDL_KEYDOWN)
                    Input::InjectKeyDown(k);
                else
                    Input::InjectKeyUp(k);
            }
            break;
        case SDL_FINGERDOWN:
            Input::InjectPointerDown(m.FingerDown(e.tfinger.touchId, e.tfinger.fingerId),
                                     Impl::Logical(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERMOTION:
            if (const int id = m.FingerId(e.tfinger.touchId, e.tfinger.fingerId, false); id != -2)
                Input::InjectPointerMove(id, Impl::Logical(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERUP:
            // Passing true removes the finger, so its id is free again once this release is
            // delivered.
            if (const int id = m.FingerId(e.tfinger.touchId, e.tfinger.fingerId, true); id != -2)
                Input::InjectPointerUp(id, Impl::Logical(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_MOUSEMOTION:
            // Touch mirrored as mouse, and drags (they come as the mouse's finger), are handled
            // above; what is left is a hovering mouse.
            if (e.motion.which == SDL_TOUCH_MOUSEID || (e.motion.state & SDL_BUTTON_LMASK)) break;
            // Mouse motion comes in window units, unlike the fractions of a finger: x = 270 in a
            // window 540 wide with a logical width of 720 becomes 360. Screen keeps the window
            // size at 1 or more, so the division holds.
            Input::InjectPointerMove(
                -1, {float(e.motion.x) * float(Screen::Width()) / float(Screen::WindowWidth()),
                     float(e.motion.y) * float(Screen::Height()) / float(Screen::WindowHeight())});
            break;
        default:
            break;
        }
    }
    // After the queue is empty, so a setting changed by the application handler during this call
    // is applied in the same call.
    if (m.appliedSerial != Screen::SettingsSerial()) ApplyScreenSettings();
    return !m.quit;
}

void Window::SetAppEventHandler(AppEventHandler handler) {
    _impl->appEvents = handler;
}

bool Window::InBackground() const {
    return _impl->background;
}

void Window::WaitForEvents(int ms) {
    // Not SDL_WaitEventTimeout(nullptr, ...): in SDL 2.26 that leaves the queue so that events
    // pushed later are never polled; and taking an event to put it back would reorder them.
    for (int waited = 0; waited < ms; waited += 10) {
        SDL_PumpEvents();
        // Only looks at the queue; the events stay there, in order, for the next PumpEvents.
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
        SDL_Delay(10);
    }
}

bool Window::QuitRequested() const {
    return _impl->quit;
}
void Window::RequestQuit() {
    // Nothing clears the flag, so every later PumpEvents returns false, though it still handles
    // its events.
    _impl->quit = true;
}
void Window::SwapBuffers() {
    SDL_GL_SwapWindow(_impl->window);
}

void Window::ApplyScreenSettings() {
    Impl& m = *_impl;
    // Noted even if a step below fails, so an unavailable setting is not tried again until the
    // serial moves.
    m.appliedSerial = Screen::SettingsSerial();
    // Any positive count becomes a swap interval of 1. A failure is logged only when sync was
    // wanted.
    if (SDL_GL_SetSwapInterval(Screen::VSyncCount() > 0 ? 1 : 0) != 0 && Screen::VSyncCount() > 0)
        LogWarning(std::string("vertical sync unavailable: ") + SDL_GetError());
    // The desktop kind of full screen covers the display without changing its video mode.
    if (m.options.allowFullScreen)
        SDL_SetWindowFullscreen(m.window, Screen::FullScreen() ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // Going full screen or back can change the size, so it is read again.
    m.UpdateScreenSize();
}

glm::ivec2 Window::Size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(_impl->window, &w, &h);
    return {w, h};
}

void Window::Resize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    SDL_SetWindowSize(_impl->window, width, height);
    // Some drivers (offscreen) send no size event.
    _impl->UpdateScreenSize();
}

glm::ivec2 Window::DrawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(_impl->window, &w, &h);
    return {w, h};
}

bool Window::HasAlpha() const {
    return _impl->alpha;
}
int Window::Samples() const {
    return _impl->samples;
}

GlProfile Window::Profile() const {
    // The profile asked for is also the one in use, because the constructor refuses any other.
    return _impl->options.profile;
}

std::string Window::GlVersion() const {
    // Needs the context to be current; without an answer the result is empty.
    const auto* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return v ? v : "";
}

std::string Window::VideoDriver() const {
    const char* d = SDL_GetCurrentVideoDriver();
    return d ? d : "";
}

void Window::InitImGuiPlatform() {
    // A second call while the backend runs does nothing, so it is initialised once.
    if (!ImGui::GetCurrentContext() || ImGui::GetIO().BackendPlatformUserData) return;
    ImGui_ImplSDL2_InitForOpenGL(_impl->window, _impl->gl);
}

void Window::ShutdownImGuiPlatform() {
    // May be called at any time and more than once: ~Window calls it again after an explicit
    // shutdown.
    if (ImGui::GetCurrentContext() && ImGui::GetIO().BackendPlatformUserData) ImGui_ImplSDL2_Shutdown();
}

void Window::ImGuiPlatformNewFrame() {
    if (!ImGui::GetCurrentContext() || !ImGui::GetIO().BackendPlatformUserData) return;
    // Has to come first: the backend writes its own display size and scale, which the lines below
    // replace with logical ones.
    ImGui_ImplSDL2_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    const float lw = float(Screen::Width()), lh = float(Screen::Height());
    const float sx = lw / float(Screen::WindowWidth()), sy = lh / float(Screen::WindowHeight());
    io.DisplaySize = ImVec2(lw, lh);
    // Drawable pixels for each logical pixel: 1080 across a logical width of 720 gives 1.5.
    io.DisplayFramebufferScale =
        ImVec2(float(Screen::DrawableWidth()) / lw, float(Screen::DrawableHeight()) / lh);
    // Dear ImGui marks a missing mouse with -FLT_MAX. Scaling that would turn it into another
    // number or overflow, so it is left alone.
    if (io.MousePos.x > -FLT_MAX * 0.5f && io.MousePos.y > -FLT_MAX * 0.5f)
        io.MousePos = ImVec2(io.MousePos.x * sx, io.MousePos.y * sy);
}

} // namespace engine
