/*
 * Keeps one process-wide set of screen settings and derives the logical size from it. The game
 * writes its wishes here and the serial rises; Window notices the new serial, applies them, and
 * reports real window sizes back through SetWindowSize. The fields are plain and unlocked, so
 * callers belong on one thread.
 */
#include "engine/platform/Screen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace engine {

namespace {
struct ScreenState {
    int windowW = 540, windowH = 960;
    int drawableW = 540, drawableH = 960;
    int requestedW = 0, requestedH = 0; // 0: none asked for
    bool fullScreen = false;
    int refreshRate = 0;
    int targetFrameRate = 60;
    int vsync = 0;
    float dpi = 96.0f;
    ThreadPriority loading = ThreadPriority::Normal;
    uint32_t serial = 1;
};

ScreenState& S() {
    static ScreenState s;
    return s;
}
} // namespace

int Screen::Width() {
    const ScreenState& s = S();
    return s.requestedW > 0 ? s.requestedW : s.windowW;
}

int Screen::Height() {
    const ScreenState& s = S();
    if (s.requestedW <= 0) return s.windowH;
    // Keep the window's aspect ratio at the requested width.
    if (s.windowW <= 0 || s.windowH <= 0) return s.requestedH;
    // A 720 x 1280 request in a 540 x 960 window gives 720 * 960 / 540 = 1280; in a window resized
    // to 600 x 960 it gives 1152, and the requested height no longer counts.
    const int h = std::max(1, int(std::lround(double(s.requestedW) * s.windowH / s.windowW)));
    // The height asked for when it fits the window (the game rounds its own way).
    return std::abs(h - s.requestedH) <= 1 ? s.requestedH : h;
}

float Screen::Dpi() {
    return S().dpi;
}

void Screen::SetResolution(int width, int height, bool fullScreen, int preferredRefreshRate) {
    ScreenState& s = S();
    // A size that is not positive drops the whole request, full-screen wish and refresh rate
    // included.
    if (width <= 0 || height <= 0) return;
    s.requestedW = width;
    s.requestedH = height;
    s.fullScreen = fullScreen;
    s.refreshRate = std::max(0, preferredRefreshRate);
    ++s.serial;
}

bool Screen::FullScreen() {
    return S().fullScreen;
}
int Screen::PreferredRefreshRate() {
    return S().refreshRate;
}

int Screen::TargetFrameRate() {
    return S().targetFrameRate;
}
void Screen::SetTargetFrameRate(int fps) {
    // Zero and negatives all read back as -1.
    S().targetFrameRate = fps <= 0 ? -1 : fps;
    ++S().serial;
}

int Screen::VSyncCount() {
    return S().vsync;
}
void Screen::SetVSyncCount(int count) {
    S().vsync = std::clamp(count, 0, 4);
    ++S().serial;
}

ThreadPriority Screen::BackgroundLoadingPriority() {
    return S().loading;
}
void Screen::SetBackgroundLoadingPriority(ThreadPriority priority) {
    S().loading = priority;
}

void Screen::SetWindowSize(int width, int height, int drawableWidth, int drawableHeight) {
    ScreenState& s = S();
    // At least 1, because Window divides by these sizes. The serial stays as it is:
    // ApplyScreenSettings ends up here, so a bump would make every PumpEvents apply the settings
    // again.
    s.windowW = std::max(1, width);
    s.windowH = std::max(1, height);
    s.drawableW = std::max(1, drawableWidth);
    s.drawableH = std::max(1, drawableHeight);
}

int Screen::WindowWidth() {
    return S().windowW;
}
int Screen::WindowHeight() {
    return S().windowH;
}
int Screen::DrawableWidth() {
    return S().drawableW;
}
int Screen::DrawableHeight() {
    return S().drawableH;
}
void Screen::SetDpi(float dpi) {
    S().dpi = dpi > 0 ? dpi : 96.0f;
}
uint32_t Screen::SettingsSerial() {
    return S().serial;
}

void Screen::ResetForTests() {
    S() = ScreenState{};
}

} // namespace engine
