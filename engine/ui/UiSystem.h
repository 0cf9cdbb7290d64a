#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/World.h"

struct ImFont;

namespace engine {

struct UiSystemOptions {
    std::string regularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string boldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    // Immediate-mode widgets, logical pixels: big enough to read and hit on a phone.
    float widgetFontSize = 34.0f;
    // The size texts are rasterised at; texts of any size scale from it.
    float textFontSize = 64.0f;
};

// Owns the Dear ImGui context the UI draws with and runs its frame inside the World's
// PostLateUpdate phase:
//
//   "UINewFrame"  before "Gui": screen size, fonts, queued pointer input, ImGui::NewFrame()
//   "Gui"         the components' OnGui: immediate-mode windows (engine/ui/Gui.h, or ImGui itself)
//   "UI"          at the end, before "Render": layout pass, canvases drawn into ImGui's background
//                 draw list (so behind every immediate-mode window), ImGui::Render()
//
// From the end of "UI" until the next "UINewFrame", ImGui::GetDrawData() holds the frame's whole
// UI in logical pixels (DisplaySize = UiScreen::Size(), FramebufferScale = its scale): the renderer
// draws it after the 3D scene in its "Render" entry. The canvases are one draw list of their own,
// first in the draw data; each element's triangles are kept and built again only when the element
// changes, and headless they are not built at all (see SetAlwaysBuildGeometry). Works without a
// GL context.
// The window keeps UiScreen up to date; a platform backend's NewFrame must not be run, as it
// would overwrite the logical display size with the window's.
//
// Pointer input reaches ImGui through UiEventSystem::HandlePointer, never through hover flags
// of a previous frame: a tap on a window is routed by the windows' rectangles as last drawn.
//
// A World system: world.System<UiSystem>(), or world.AddSystem<UiSystem>(options) for other fonts.
// The "UI" entry goes to the end of PostLateUpdate, or just before the renderer's "Render" entry
// when the World has a renderer already: either way the renderer draws this frame's UI.
class UiSystem {
public:
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;
    ~UiSystem();

    // The current World's UI, or null.
    static UiSystem* Current();

    // Between "UINewFrame" and the end of "UI": ImGui calls are allowed.
    bool InFrame() const;
    // Bumped whenever the font atlas is rebuilt (the framebuffer scale changed enough to need
    // sharper glyphs); the renderer then uploads the atlas texture again.
    uint32_t FontAtlasGeneration() const;

    // Headless (no renderer, or one that draws nowhere) the canvases' triangles are not built:
    // the layout runs and pointers are routed, nothing more. A test that reads the draw data asks
    // for them here.
    void SetAlwaysBuildGeometry(bool always);
    // Whether this frame builds the canvases' triangles.
    bool BuildsGeometry() const;
    // How many times a graphic's triangles have been built, for tests and benchmarks: an element
    // is built again only when its content, rectangle, screen map or alpha changed.
    uint64_t GeometryBuilds() const;

    ImFont* TextFont(bool bold) const;
    ImFont* WidgetFont() const;

    // --- For the event system ---
    // Whether an immediate-mode window drawn last frame covers the logical point.
    bool IsOverWindow(glm::vec2 p) const;
    // Pointer state for ImGui, applied at the next frames: at most one press, release or leave per
    // frame, so a tap that comes and goes between two frames is still seen as a click.
    void QueuePointer(glm::vec2 p, bool down);
    // The pointer went away (a finger lifted): no hover after the release.
    void QueuePointerLeave();

private:
    friend class World;
    explicit UiSystem(World& world, UiSystemOptions options = {});

    void BeginFrame();
    void EndFrame();
    void DrawCanvases();
    void AddCanvasesToDrawData();

    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace engine
