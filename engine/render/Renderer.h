#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/ScopedHook.h"
#include "engine/core/World.h"
#include "engine/render/RenderBackend.h"

namespace engine {

class ARenderer;

// Look of the scene beyond what the components say.
struct RenderSettings {
    Color ambientSky{0.74f, 0.76f, 0.82f, 1.0f};
    Color ambientGround{0.50f, 0.46f, 0.42f, 1.0f};
    // Height of the ground that blob shadows lie on.
    float shadowGroundHeight = 0.0f;
    // Opacity of a shadow right under its caster [Limits: 0..1].
    float shadowDarkness = 0.6f;
    Color shadowColor{0.10f, 0.12f, 0.20f, 1.0f};
    // Exponential fog towards the background colour, per world unit.
    float fogDensity = 0.004f;
    // Where the light comes from when the scene has no Light (Euler degrees of its forward).
    glm::vec3 defaultLightAngles{65.0f, -25.0f, 0.0f};
};

// Draws the World through the main camera once per frame. A World system: world.System<Renderer>()
// draws nowhere (the null backend, headless); world.AddSystem<Renderer>(backend) draws through
// `backend`, which must not outlive what it draws into (the window).
//
// Frame order (PostLateUpdate): "Tweens" (placed before "Gui" by the tween engine) -> "Gui"
// (immediate-mode GUI callbacks) -> "Render": the 3D scene (opaque meshes, blob shadows, lines,
// sprites and particles back to front), world-space texts, the UI draw callback, Dear ImGui's
// draw data, a requested screenshot, then the swap. At the start of Initialization the entry
// "RenderBegin" lets the backend prepare (Dear ImGui's platform NewFrame; see ImGuiBridge.h).
class Renderer {
public:
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    ~Renderer();

    // The current World's renderer, or null.
    static Renderer* Current();

    // What the two entries run.
    void BeginFrame();
    void Render();
    // The "Render" entry, for what must run just before it.
    HookId RenderEntry() const { return _renderHook.Id(); }

    // Fills `out` with what the main camera sees now (what Render draws).
    void Gather(FrameData& out);
    // With a headless backend, whether Render still gathers the 3D scene into LastFrame (on by
    // default, for tests that read it). The runner turns it off: nobody draws those lists.
    void SetGatherHeadless(bool gather) { _gatherHeadless = gather; }

    // Called in every Render after the 3D scene and before Dear ImGui's draw data is drawn: the
    // UI's pass finishes its ImGui frame here (ImGui::Render) if it did not do so earlier.
    void SetUiDrawCallback(std::function<void()> callback);

    // Writes the next rendered frame, as it is just before the swap, to a PNG file. Headless there
    // are no pixels: the request is dropped with a warning.
    void RequestScreenshot(std::string path);
    bool ScreenshotPending() const { return !_screenshotPath.empty(); }
    int ScreenshotsWritten() const { return _screenshotsWritten; }

    // What the last Render drew. Its texts point into the components' strings: read it before
    // they change.
    const FrameData& LastFrame() const { return _frame; }
    RenderSettings& Settings() { return _settings; }
    IRenderBackend& Backend() { return *_backend; }
    uint64_t FramesRendered() const { return _framesRendered; }

private:
    friend class World;
    // [opt] backend: null for the null backend.
    explicit Renderer(World& world, std::unique_ptr<IRenderBackend> backend = nullptr);

    void GatherMesh(FrameData& f, ARenderer& r, MeshKind kind, const glm::vec3& size,
                    const glm::vec3& center);
    void GatherSprites(FrameData& f);
    void GatherParticles(FrameData& f);
    void GatherLines(FrameData& f);
    void GatherTexts(FrameData& f);
    // The depth of `world` moved `towardsCamera` metres nearer, in normalised device units.
    float NdcDepth(const FrameData& f, const glm::vec3& world, float towardsCamera) const;
    bool InFrustum(const glm::vec3& center, float radius) const;
    void AddShadow(FrameData& f, const glm::mat4& model, const glm::vec3& toLight);

    std::unique_ptr<IRenderBackend> _backend;
    RenderSettings _settings;
    FrameData _frame;
    std::function<void()> _uiDraw;
    std::string _screenshotPath;
    int _screenshotsWritten = 0;
    uint64_t _framesRendered = 0;
    bool _gatherHeadless = true;
    ScopedHook _beginHook, _renderHook;

    // Per gather.
    glm::vec4 _planes[6];
    glm::vec3 _camPos{0.0f}, _camRight{1, 0, 0}, _camUp{0, 1, 0}, _camForward{0, 0, 1};
    float _pixelsPerUnitAtOne = 1.0f; // logical pixels per world unit at distance 1
    uint32_t _mask = ~0u;
    std::vector<glm::vec3> _linePoints;
};

} // namespace engine
