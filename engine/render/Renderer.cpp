/*
 * Turns the world's enabled components into a FrameData and hands it to a backend. One hook, at
 * the start of Initialization, begins the backend's frame; another, at the end of PostLateUpdate,
 * gathers, draws the scene and then the UI, takes a requested screenshot and presents. Gathering
 * sets the camera fields, frustum planes and light first, because the passes for meshes, sprites,
 * particles, lines and texts read them, and sorts quads and texts last. The same FrameData is
 * refilled each time, so its batches keep their places and memory.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/particles/ParticleEffect.h"
#include "engine/platform/Screen.h"
#include "engine/render/Geometry.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"

namespace engine {

namespace {

constexpr int kKinds = int(MeshKind::Count);

float Cross2(glm::vec2 a, glm::vec2 b) {
    return a.x * b.y - a.y * b.x;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// FrameData

void FrameData::Clear() {
    // The camera and light fields keep their old values; hasCamera tells whether they count.
    // Batches are emptied but not removed, because _batchIndex holds their positions.
    hasCamera = false;
    for (MeshBatch& b : batches)
        b.instances.clear();
    shadows.clear();
    lines.clear();
    quads.clear();
    texts.clear();
}

size_t FrameData::MeshInstanceCount() const {
    size_t n = 0;
    for (const MeshBatch& b : batches)
        n += b.instances.size();
    return n;
}

MeshBatch& FrameData::BatchFor(MeshKind kind, int variant, bool transparent) {
    // The table is sized on first use, with one slot per kind, variant and opacity; -1 means no
    // batch yet.
    if (_batchIndex.empty()) _batchIndex.assign(size_t(kKinds) * kCapsuleVariants * 2, -1);
    // Opacity is the lowest digit, then variant, then kind. The variant must stay below
    // kCapsuleVariants, or the key would land in the next kind's slots.
    const size_t key = (size_t(kind) * kCapsuleVariants + size_t(variant)) * 2 + (transparent ? 1 : 0);
    int& index = _batchIndex.at(key);
    if (index < 0) {
        index = int(batches.size());
        MeshBatch b;
        b.kind = kind;
        b.variant = variant;
        b.transparent = transparent;
        batches.push_back(std::move(b));
    }
    // The reference holds only until another new batch is appended, which may move the vector.
    return batches[size_t(index)];
}

// ---------------------------------------------------------------------------------------------
// Renderer

Renderer::Renderer(World& world, std::unique_ptr<IRenderBackend> backend) : _backend(std::move(backend)) {
    // The null backend stands in for a missing one, so the frame methods need no null test.
    if (!_backend) _backend = std::make_unique<NullRenderBackend>();
    // Both hooks capture this, so the renderer must stay at its address while they are registered.
    _beginHook = ScopedHook(
        world, world.AddHook(
                   Phase::Initialization, "RenderBegin", [this] { BeginFrame(); }, HookPlace::Start));
    _renderHook =
        ScopedHook(world, world.AddHook(
                              Phase::PostLateUpdate, "Render", [this] { Render(); }, HookPlace::End));
}

Renderer::~Renderer() = default;

Renderer* Renderer::Current() {
    World* w = World::CurrentOrNull();
    return w ? w->FindSystem<Renderer>() : nullptr;
}

void Renderer::SetUiDrawCallback(std::function<void()> callback) {
    _uiDraw = std::move(callback);
}

// Only the path is kept until Render() captures: a second request before then replaces the first,
// and an empty path requests nothing.
void Renderer::RequestScreenshot(std::string path) {
    _screenshotPath = std::move(path);
}

void Renderer::BeginFrame() {
    _backend->BeginFrame();
}

void Renderer::Render() {
    // A headless backend skips gathering unless _gatherHeadless is set, and then the visibility
    // flags that Gather() maintains are not updated either.
    if (_gatherHeadless || !_backend->IsHeadless()) {
        Gather(_frame);
        _backend->DrawScene(_frame);
    }
    if (_uiDraw) {
        // A failing callback is logged here so that the UI draw, the screenshot and Present()
        // still run for this frame.
        try {
            _uiDraw();
        } catch (const std::exception& e) {
            LogError(std::string("UI draw failed: ") + e.what());
        }
    }
    _backend->DrawUi();
    // Captured after the UI and before Present(), so the image holds both the scene and the UI.
    if (!_screenshotPath.empty()) {
        PixelImage image;
        if (_backend->Capture(image)) {
            if (WritePng(_screenshotPath, image)) {
                ++_screenshotsWritten;
                LogInfo("screenshot written to " + _screenshotPath);
            }
        } else {
            LogWarning("no screenshot of a headless frame: " + _screenshotPath);
        }
        // Cleared on failure too, so a request is tried once and not again every frame.
        _screenshotPath.clear();
    }
    _backend->Present();
    ++_framesRendered;
}

// Tests a sphere against the six planes, where dot + p.w is the distance to a plane, positive
// inside. With radius 1, a centre 0.5 outside a plane passes and one 1.5 outside fails. Near the
// frustum's corners a sphere wholly outside can still pass, which costs a draw but loses nothing.
bool Renderer::InFrustum(const glm::vec3& c, float radius) const {
    for (const glm::vec4& p : _planes)
        if (glm::dot(glm::vec3(p), c) + p.w < -radius) return false;
    return true;
}

void Renderer::Gather(FrameData& f) {
    f.Clear();
    f.logicalWidth = Screen::Width();
    f.logicalHeight = Screen::Height();
    // Reset before the camera test, so without a camera no listed animator stays marked visible.
    // GatherMesh() marks those with a part on screen again.
    for (Animator* a : Animator::All().Items())
        a->SetVisible(false);

    Camera* cam = Camera::Main();
    if (!cam) return;
    f.hasCamera = true;
    f.view = cam->WorldToCameraMatrix();
    f.projection = cam->ProjectionMatrix();
    f.viewProjection = f.projection * f.view;
    f.clearFlags = cam->clearFlags;
    f.background = cam->backgroundColor;
    f.ambientSky = _settings.ambientSky;
    f.ambientGround = _settings.ambientGround;
    f.shadowColor = _settings.shadowColor;
    f.fogDensity = _settings.fogDensity;

    const Transform& ct = cam->GetTransform();
    _camPos = ct.Position();
    _camRight = ct.Right();
    _camUp = ct.Up();
    _camForward = ct.Forward();
    f.cameraPosition = _camPos;
    _mask = cam->cullingMask;
    // Pixels covered by one world unit at distance 1: for a height of 1080 and a 60 degree field
    // of view, 1080 / (2 * tan 30) is about 935. Dividing by depth gives the size further away.
    _pixelsPerUnitAtOne = float(f.logicalHeight) / (2.0f * std::tan(glm::radians(cam->fieldOfView) * 0.5f));

    // Frustum planes from the rows of the view-projection matrix, pointing inwards.
    const glm::mat4& m = f.viewProjection;
    // glm indexes columns first, so a row is collected by keeping the second index fixed.
    const glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]), r1(m[0][1], m[1][1], m[2][1], m[3][1]),
        r2(m[0][2], m[1][2], m[2][2], m[3][2]), r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    // A point is inside when its clip x, y and z lie between -w and w, so each plane is the w row
    // plus or minus another row; r3 + r0 is the left one.
    const glm::vec4 planes[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    // Dividing by the normal's length makes the planes yield world distances, which InFrustum()
    // compares with radii.
    for (int i = 0; i < 6; ++i)
        _planes[i] = planes[i] / glm::length(glm::vec3(planes[i]));

    // The light.
    Light* light = Light::All().Size() ? Light::All().Items().front() : nullptr;
    if (light) {
        f.toLight = -glm::normalize(light->GetTransform().Forward());
        f.lightColor = light->color * light->intensity;
    } else {
        f.toLight = -(EulerToQuat(_settings.defaultLightAngles) * glm::vec3(0, 0, 1));
        f.lightColor = Color(1.0f, 0.96f, 0.9f, 1.0f);
    }

    for (MeshRenderer* r : MeshRenderer::All().Items()) {
        const MeshFilter* filter = r->Filter();
        // Cleared before any test, so a renderer that is masked out, culled or without a filter
        // ends the pass as not visible.
        r->SetVisible(false);
        if (!filter) continue;
        GatherMesh(f, *r, filter->kind, filter->size, filter->center);
    }
    for (SkinnedMeshRenderer* r : SkinnedMeshRenderer::All().Items()) {
        r->SetVisible(false);
        GatherMesh(f, *r, r->kind, r->BlendedSize(), r->BlendedCenter());
    }
    GatherSprites(f);
    GatherParticles(f);
    GatherLines(f);
    GatherTexts(f);

    // Nearer quads must blend over farther ones. The sorting order settles only exact depth ties,
    // lower first; quads equal in both may come out either way round.
    std::sort(f.quads.begin(), f.quads.end(), [](const QuadInstance& a, const QuadInstance& b) {
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.order < b.order;
    });
    std::sort(f.texts.begin(), f.texts.end(),
              [](const TextItem& a, const TextItem& b) { return a.depth > b.depth; });
}

// Adds one instance of a unit shape and, for an opaque caster, its shadow. The size scales the
// unit shape first, then center moves it, then the object's world matrix applies, and an active
// animator's pose acts last, in world space.
void Renderer::GatherMesh(FrameData& f, ARenderer& r, MeshKind kind, const glm::vec3& size,
                          const glm::vec3& center) {
    const Object& o = r.GetObject();
    // The layer picks one bit of the camera's mask: a mask of 5 shows layers 0 and 2. The & 31
    // keeps the shift within 32 bits.
    if (!((_mask >> (o.Layer() & 31)) & 1u)) return;
    glm::mat4 model = o.GetTransform().LocalToWorldMatrix();
    Animator* anim = r.PoseSource();
    if (anim && anim->IsActiveAndEnabled()) model = anim->PoseMatrix(o) * model;
    // A plane is flat whatever its height says; keep its matrix invertible for the normals.
    const glm::vec3 s(size.x, kind == MeshKind::Plane ? 1.0f : size.y, size.z);
    model = glm::scale(glm::translate(model, center), s);
    // A part scaled to nothing (a tween growing it from zero) has nothing to draw.
    if (std::fabs(glm::determinant(glm::mat3(model))) < 1e-12f) return;

    const glm::vec3 c(model[3]);
    // The first three columns are the edges of the transformed box, so for edges at right angles
    // this is half its diagonal: 2 x 3 x 6 gives 0.5 * 7 = 3.5.
    const float radius = 0.5f * std::sqrt(glm::dot(glm::vec3(model[0]), glm::vec3(model[0])) +
                                          glm::dot(glm::vec3(model[1]), glm::vec3(model[1])) +
                                          glm::dot(glm::vec3(model[2]), glm::vec3(model[2])));
    // Shadows of parts just off screen still reach into it.
    const bool visible = InFrustum(c, radius);
    const auto& mats = r.materials;
    const Color c0 = mats.empty() ? Color(1.0f) : mats[0];
    const Color c1 = mats.size() > 1 ? mats[1] : c0;
    // One translucent part sends the whole instance to the transparent batch and leaves it without
    // a shadow.
    const bool transparent = c0.a < 0.999f || c1.a < 0.999f;
    if (r.castShadow && kind != MeshKind::Plane && !transparent && InFrustum(c, radius * 2.0f + 1.0f))
        AddShadow(f, model, f.toLight);
    if (!visible) return;
    f.BatchFor(kind, GeometryVariant(kind, size), transparent).instances.push_back({model, c0, c1});
    // Reached only past the mask, zero-size and frustum tests; one visible part is enough to mark
    // its animator visible.
    r.SetVisible(true);
    if (anim) anim->SetVisible(true);
}

// Projects the model's axes straight down to the ground height, builds a patch from the pair
// spanning the most area, then softens, fades and shifts it by the caster's height and the light's
// direction.
void Renderer::AddShadow(FrameData& f, const glm::mat4& model, const glm::vec3& toLight) {
    const float ground = _settings.shadowGroundHeight;
    const glm::vec3 ax(model[0]), ay(model[1]), az(model[2]), c(model[3]);
    // Each axis adds its vertical share: a cube of side 2 tilted 45 degrees about z reaches 0.5 *
    // (1.41 + 1.41) = 1.41 above its centre.
    const float halfY = 0.5f * (std::fabs(ax.y) + std::fabs(ay.y) + std::fabs(az.y));
    const float bottom = c.y - halfY, top = c.y + halfY;
    // Floors and things sunk into them cast nothing.
    if (top <= ground + 0.05f) return;
    const float height = std::max(0.0f, bottom - ground);

    // The footprint: the two axes whose shadows on the ground span the most area.
    const glm::vec2 p[3] = {{ax.x, ax.z}, {ay.x, ay.z}, {az.x, az.z}};
    // The cross product is the area two flattened axes span. An unrotated 1 x 3 x 2 box flattens
    // to (1, 0), (0, 0) and (0, 2), so axes 0 and 2 win with area 2.
    int bi = 0, bj = 2;
    float best = -1.0f;
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j)
            if (const float a = std::fabs(Cross2(p[i], p[j])); a > best) {
                best = a;
                bi = i;
                bj = j;
            }
    glm::vec2 u = p[bi] * 0.5f, v = p[bj] * 0.5f;
    const float lu = glm::length(u), lv = glm::length(v);
    // Parallel or vanishing axes make no usable patch. Since best comes from whole axes and lu *
    // lv from halves, the first test catches a sine below 0.0125.
    if (best < 0.05f * std::max(1e-6f, lu * lv) || lu < 1e-4f || lv < 1e-4f) {
        // A thin upright pole: a round shadow as wide as its widest side.
        const float radius = std::max({glm::length(p[0]), glm::length(p[1]), glm::length(p[2])}) * 0.25f;
        if (radius < 1e-4f) return;
        u = {radius, 0.0f};
        v = {0.0f, radius};
    }
    const float spread = 1.6f * (1.0f + 0.08f * height);
    // The soft edge grows with the caster's narrow side only: scaled with the long side, a fence's
    // shadow ran metres past its ends.
    const float nu = glm::length(u), nv = glm::length(v);
    // At height 0 the spread is 1.6, so half extents of 0.5 and 2 get a soft edge of 0.6 * 0.5 =
    // 0.3 and grow to 0.8 and 2.3.
    const float soft = (spread - 1.0f) * std::min(nu, nv);
    // Full strength on the ground, half at height 1.5, and a fifth from 2.4 upwards.
    const float darkness = _settings.shadowDarkness * std::clamp(1.0f - height / 3.0f, 0.2f, 1.0f);
    // Nudged away from the light, as a real shadow would fall, but staying under its caster.
    glm::vec2 away(-toLight.x, -toLight.z);
    // A lower light shifts the patch further. The factor stops at 5, which also keeps it finite
    // for a level light and positive for one below the horizon.
    const float slope = toLight.y > 0.2f ? 1.0f / toLight.y : 5.0f;
    // The second term caps the shift: with a narrowest half extent of 0.5 it is at most 0.125.
    away *= std::min((height + halfY) * 0.1f * slope, 0.15f * std::min(lu, lv) + 0.05f);
    f.shadows.push_back({{c.x + away.x, ground, c.z + away.y},
                         u * ((nu + soft) / nu),
                         v * ((nv + soft) / nv),
                         darkness,
                         soft});
}

// Returns the depth of a point pulled nearer along the view by towardsCamera. At or behind the
// camera plane the divide has no meaning, so it returns -1, the nearest depth, where nothing can
// hide the text.
float Renderer::NdcDepth(const FrameData& f, const glm::vec3& world, float towardsCamera) const {
    const glm::vec4 clip = f.viewProjection * glm::vec4(world - _camForward * towardsCamera, 1.0f);
    if (clip.w <= 1e-6f) return -1.0f;
    return std::clamp(clip.z / clip.w, -1.0f, 1.0f);
}

void Renderer::GatherSprites(FrameData& f) {
    for (SpriteRenderer* s : SpriteRenderer::All().Items()) {
        if (!s->sprite) continue;
        const Object& o = s->GetObject();
        if (!((_mask >> (o.Layer() & 31)) & 1u)) continue;
        const Transform& t = o.GetTransform();
        const glm::vec3 pos = t.Position();
        glm::vec3 right, up;
        // A billboard takes the camera's axes and only the size of the object's scale, so a
        // negative scale does not mirror it. Otherwise the matrix columns bring rotation, scale
        // and sign along.
        if (s->billboard) {
            const glm::vec3 scale = t.LossyScale();
            right = _camRight * (0.5f * s->size.x * std::fabs(scale.x));
            up = _camUp * (0.5f * s->size.y * std::fabs(scale.y));
        } else {
            const glm::mat4& m = t.LocalToWorldMatrix();
            right = glm::vec3(m[0]) * (0.5f * s->size.x);
            up = glm::vec3(m[1]) * (0.5f * s->size.y);
        }
        if (s->flipX) right = -right;
        if (s->flipY) up = -up;
        // The two half extents added together are never shorter than the way to a corner, so this
        // sphere holds the whole quad.
        const float radius = glm::length(right) + glm::length(up);
        if (radius < 1e-6f || !InFrustum(pos, radius)) continue;
        const Color color = s->sprite->color * s->color * s->MaterialColor();
        const float depth = glm::dot(pos - _camPos, _camForward);
        // The shape is cast by number, so the sprite's shape values must match those of QuadShape.
        f.quads.push_back({pos, right, up, color, QuadShape(int(s->sprite->shape)),
                           s->GetMaterialFloat("_Arc1", 360.0f), s->sprite->cornerRadius, depth,
                           s->sortingOrder});
        // The glyph needs a point in front of the camera, because its position and size divide by
        // clip.w and depth.
        if (!s->sprite->glyph.empty() && depth > 0.0f) {
            const glm::vec4 clip = f.viewProjection * glm::vec4(pos, 1.0f);
            // Clip coordinates have y up while logical pixels count from the top, so y is turned
            // over: on 800 x 600, (0.5, 0.5) after the divide becomes (600, 150).
            const glm::vec2 screen((clip.x / clip.w * 0.5f + 0.5f) * float(f.logicalWidth),
                                   (0.5f - clip.y / clip.w * 0.5f) * float(f.logicalHeight));
            // The glyph takes 0.7 of the sprite's projected height: a half height of 0.5 at depth
            // 10, with 935 pixels per unit, gives about 65.
            const float pixels = 2.0f * glm::length(up) * _pixelsPerUnitAtOne / depth * 0.7f;
            Color gc = s->sprite->glyphColor;
            gc.a *= color.a;
            if (pixels >= 3.0f)
                f.texts.push_back({s->sprite->glyph, screen, pixels, gc, Color(0.0f), false, depth,
                                   NdcDepth(f, pos, 0.02f)});
        }
    }
}

void Renderer::GatherParticles(FrameData& f) {
    for (ParticleEffect* e : ParticleEffect::All().Items()) {
        const Object& o = e->GetObject();
        if (!((_mask >> (o.Layer() & 31)) & 1u)) continue;
        for (const Particle& p : e->Particles()) {
            // Clamped so that a particle past its lifetime keeps its final size and zero alpha.
            // Halfway through, both the size and the alpha factor are 0.75.
            const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
            const float half = 0.5f * p.size * (1.0f - 0.5f * t);
            // The factor 1.5 covers the quad's corners, which lie about 1.41 half sizes from its
            // centre.
            if (half <= 0.0f || !InFrustum(p.position, half * 1.5f)) continue;
            Color c = p.color;
            c.a *= 1.0f - t * t;
            f.quads.push_back({p.position, _camRight * half, _camUp * half, c, QuadShape::Soft, 360.0f, 0.0f,
                               glm::dot(p.position - _camPos, _camForward), 0});
        }
    }
}

void Renderer::GatherLines(FrameData& f) {
    for (LineRenderer* l : LineRenderer::All().Items()) {
        const Object& o = l->GetObject();
        const size_t n = l->positions.size();
        if (n < 2 || !((_mask >> (o.Layer() & 31)) & 1u)) continue;
        const Transform& t = o.GetTransform();
        // All points go to world space first, because each ribbon edge also looks at its
        // neighbours.
        _linePoints.clear();
        for (const glm::vec3& p : l->positions)
            _linePoints.push_back(l->useWorldSpace ? p : t.TransformPoint(p));
        const glm::vec3 planeNormal = t.Forward();
        // Two ribbon edges per point, written in place, then turned into triangles.
        std::vector<LineVertex>& out = f.lines;
        // Closing a line takes three points; with two, the closing segment would only retrace the
        // first.
        const bool loop = l->loop && n > 2;
        // Computes the ribbon's two sides at point i from the direction between its neighbours, so
        // adjoining segments share an edge and leave no gap at a bend. An open end uses itself as
        // the neighbour it lacks.
        auto edge = [&](size_t i, glm::vec3& left, glm::vec3& right, Color& color) {
            const glm::vec3& p = _linePoints[i];
            const glm::vec3& prev = _linePoints[i == 0 ? (loop ? n - 1 : 0) : i - 1];
            const glm::vec3& next = _linePoints[i + 1 == n ? (loop ? 0 : n - 1) : i + 1];
            glm::vec3 dir = next - prev;
            if (glm::dot(dir, dir) < 1e-12f) dir = glm::vec3(1, 0, 0);
            dir = glm::normalize(dir);
            const glm::vec3 facing = l->alignment == LineAlignment::View ? _camPos - p : planeNormal;
            glm::vec3 side = glm::cross(dir, facing);
            // A line running straight along facing has no sideways direction, so world up is
            // tried, then the x axis for a vertical line. Without these, normalize would divide by
            // zero.
            if (glm::dot(side, side) < 1e-12f) side = glm::cross(dir, glm::vec3(0, 1, 0));
            if (glm::dot(side, side) < 1e-12f) side = glm::vec3(1, 0, 0);
            // The blend follows the point's index, not its distance: the third of five points gets
            // 0.5, so widths from 0.1 to 0.3 give 0.2 there.
            const float k = n > 1 ? float(i) / float(n - 1) : 0.0f;
            const float width = (l->startWidth + (l->endWidth - l->startWidth) * k) * l->widthMultiplier;
            side = glm::normalize(side) * (0.5f * width);
            left = p + side;
            right = p - side;
            color = l->startColor + (l->endColor - l->startColor) * k;
        };
        glm::vec3 l0, r0, l1, r1;
        Color c0, c1;
        edge(0, l0, r0, c0);
        // A loop has one segment more, from the last point back to point 0, which the modulo below
        // reaches; it blends from the end values to the start ones.
        const size_t segments = loop ? n : n - 1;
        for (size_t s = 0; s < segments; ++s) {
            edge((s + 1) % n, l1, r1, c1);
            out.insert(out.end(), {{l0, c0}, {r0, c0}, {l1, c1}, {r0, c0}, {r1, c1}, {l1, c1}});
            l0 = l1;
            r0 = r1;
            c0 = c1;
        }
    }
}

void Renderer::GatherTexts(FrameData& f) {
    for (WorldText* w : WorldText::All().Items()) {
        if (w->text.empty()) continue;
        const Object& o = w->GetObject();
        if (!((_mask >> (o.Layer() & 31)) & 1u)) continue;
        const Transform& t = o.GetTransform();
        const glm::vec3 pos = t.Position();
        const float depth = glm::dot(pos - _camPos, _camForward);
        // Drops texts at or behind the camera before the divides by clip.w and depth.
        if (depth <= 1e-3f) continue;
        const glm::vec4 clip = f.viewProjection * glm::vec4(pos, 1.0f);
        const glm::vec2 screen((clip.x / clip.w * 0.5f + 0.5f) * float(f.logicalWidth),
                               (0.5f - clip.y / clip.w * 0.5f) * float(f.logicalHeight));
        const float pixels = w->size * std::fabs(t.LossyScale().y) * _pixelsPerUnitAtOne / depth;
        if (pixels < 2.0f) continue;
        // A generous bound of one full text size per char, as the real width is not measured here:
        // 10 chars at 20 pixels may lie 200 beyond a side.
        const float margin = pixels * float(w->text.size());
        if (screen.x < -margin || screen.x > float(f.logicalWidth) + margin || screen.y < -pixels ||
            screen.y > float(f.logicalHeight) + pixels)
            continue;
        // The text stands up towards the camera from its point, so its lower half would dip into
        // the floor it labels: only what stands further forward than about the text's own half
        // height (the avatar passing in front) hides it.
        int lines = 1;
        for (char c : w->text)
            lines += c == '\n';
        const float halfHeight = 0.5f * float(lines) * w->size * std::fabs(t.LossyScale().y);
        // The item only views w->text, so the string must stay unchanged until the scene is drawn.
        // One line of size 0.4 at scale 1 is tested 1.5 * 0.2 + 0.15 = 0.45 nearer than its point.
        f.texts.push_back({w->text, screen, std::min(pixels, 400.0f), w->color, w->outlineColor, w->outline,
                           depth, NdcDepth(f, pos, 1.5f * halfHeight + 0.15f)});
    }
}

} // namespace engine
