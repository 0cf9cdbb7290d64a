#pragma once

#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Camera.h"
#include "engine/render/Color.h"
#include "engine/render/PixelImage.h"
#include "engine/render/Mesh.h"

namespace engine {

// One drawn copy of a unit shape.
struct MeshInstance {
    glm::mat4 model;
    Color color0; // part 0
    Color color1; // part 1
};

// Every copy of one stored shape, drawn with one call.
struct MeshBatch {
    MeshKind kind = MeshKind::Box;
    int variant = 0;
    bool transparent = false;
    std::vector<MeshInstance> instances;
};

// A soft dark patch on the ground under a caster: a rounded rectangle (a disc under a square
// footprint, a stadium under a long one) whose edge fades out over `soft` metres.
struct ShadowBlob {
    glm::vec3 center;
    glm::vec2 axisU; // (x, z) half extent of the patch, soft edge included
    glm::vec2 axisV; // (x, z)
    float darkness;  // 0..1
    float soft;      // metres; the same beyond the caster's ends as beyond its sides
};

// A flat quad (sprite or particle): centre and half extents along its two sides.
enum class QuadShape : int { Rect, RoundedRect, Circle, Ring, Triangle, Diamond, Arrow, Star, Soft = 100 };
struct QuadInstance {
    glm::vec3 center;
    glm::vec3 right; // half width
    glm::vec3 up;    // half height
    Color color;
    QuadShape shape;
    float arcDegrees; // radial fill, clockwise from the top
    float corner;     // rounded-rect corner radius, a fraction of the shorter side
    float depth;      // distance from the camera, for sorting
    int order;        // sorting order among equal depths
};

struct LineVertex {
    glm::vec3 position;
    Color color;
};

// A text centred on a screen point (logical pixels).
struct TextItem {
    std::string_view text;
    glm::vec2 position;
    float pixelSize;
    Color color;
    Color outlineColor;
    bool outline;
    float depth;    // distance from the camera along its view, for sorting
    float ndcDepth; // [-1, 1]: what stands nearer than this hides the text
};

// What one frame draws, gathered by the Renderer from the World.
struct FrameData {
    bool hasCamera = false;
    int logicalWidth = 0, logicalHeight = 0;
    glm::mat4 view{1.0f}, projection{1.0f}, viewProjection{1.0f};
    glm::vec3 cameraPosition{0.0f};
    CameraClearFlags clearFlags = CameraClearFlags::Gradient;
    Color background{0.56f, 0.71f, 0.83f, 1.0f};
    glm::vec3 toLight{0.0f, 1.0f, 0.0f}; // unit, towards the light
    Color lightColor{1.0f};
    Color ambientSky{0.5f}, ambientGround{0.3f};
    Color shadowColor{0.0f};
    float fogDensity = 0.0f;

    // One per stored shape and opacity seen so far; some may be empty this frame. Draw the
    // opaque ones first.
    std::vector<MeshBatch> batches;
    std::vector<ShadowBlob> shadows;
    std::vector<LineVertex> lines;   // triangles
    std::vector<QuadInstance> quads; // back to front
    std::vector<TextItem> texts;     // back to front

    // Empties the lists, keeping their memory.
    void Clear();
    size_t MeshInstanceCount() const;
    MeshBatch& BatchFor(MeshKind kind, int variant, bool transparent);

private:
    std::vector<int> _batchIndex; // by kind, variant and opacity: index in batches, or -1
};

// Draws frames. The GL backend draws into the window; the null backend draws nothing.
class IRenderBackend {
public:
    virtual ~IRenderBackend() = default;
    virtual bool IsHeadless() const = 0;
    // At the start of a frame, before the UI's ImGui::NewFrame.
    virtual void BeginFrame() {}
    // The 3D scene, then world-space texts.
    virtual void DrawScene(const FrameData& frame) = 0;
    // Dear ImGui's draw data of this frame, if there is any.
    virtual void DrawUi() = 0;
    // The pixels drawn so far this frame; false when there are none.
    virtual bool Capture(PixelImage& out) = 0;
    // Shows the frame.
    virtual void Present() = 0;
};

// Draws nothing: for headless runs and tests.
class NullRenderBackend final : public IRenderBackend {
public:
    bool IsHeadless() const override { return true; }
    void DrawScene(const FrameData&) override { ++_frames; }
    void DrawUi() override {}
    bool Capture(PixelImage&) override { return false; }
    void Present() override {}
    int Frames() const { return _frames; }

private:
    int _frames = 0;
};

} // namespace engine
