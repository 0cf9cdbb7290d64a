#pragma once

#include <cstdint>

namespace engine {

// How eagerly background (asynchronous) loading may use the main thread.
enum class ThreadPriority { Low, BelowNormal, Normal, High };

// Screen size and frame-rate settings. The game sets them; the window (if there is one) applies
// them. Positions on screen are logical pixels with the origin at the top left and y down: the
// space of pointer events, camera screen points and the UI.
class Screen {
public:
    // The logical size in pixels. Before any SetResolution it is the window's size (540 x 960
    // headless); after it, the requested width and a height that keeps the window's aspect ratio.
    static int Width();
    static int Height();
    // Dots per inch of the display (96 when unknown).
    static float Dpi();

    // Asks for a logical resolution. On a desktop window the width is kept and the height follows
    // the window's aspect ratio when the window is resized; the full-screen wish is recorded and
    // applied only where the window allows it (a phone; not a desktop window).
    // [in] width, height  logical pixels [Limits: > 0]
    // [in] preferredRefreshRate  frames per second; 0 = the display's own
    static void SetResolution(int width, int height, bool fullScreen, int preferredRefreshRate = 0);
    static bool FullScreen();
    static int PreferredRefreshRate();

    // Frames per second the frame loop paces itself to while vertical sync is off; -1 = as fast
    // as it goes. Default 60.
    static int TargetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);
    // 0: vertical sync off; 1: swap on every vertical blank (then the target frame rate is
    // ignored). Default 0.
    static int VSyncCount();
    static void SetVSyncCount(int count);

    static ThreadPriority BackgroundLoadingPriority();
    static void SetBackgroundLoadingPriority(ThreadPriority priority);

    // --- For the window ---
    // The window's size in its own units (what the OS reports mouse positions in) and the size of
    // its drawable in device pixels.
    static void SetWindowSize(int width, int height, int drawableWidth, int drawableHeight);
    static int WindowWidth();
    static int WindowHeight();
    static int DrawableWidth();
    static int DrawableHeight();
    static void SetDpi(float dpi);
    // Bumped on every change of a setting, so the window knows when to apply them again.
    static uint32_t SettingsSerial();

    // Back to the state of a fresh process (tests).
    static void ResetForTests();
};

} // namespace engine
