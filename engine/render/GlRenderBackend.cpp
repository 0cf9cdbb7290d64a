/*
 * Draws one frame at a time with OpenGL from a FrameData that already holds batches, shadows,
 * lines, quads and texts, so nothing here decides what is visible. The constructor builds the
 * programs and vertex layouts, while the per-frame buffers are filled again by each draw method.
 * DrawScene lays down background, opaque meshes, shadows, transparent meshes, lines, quads and
 * world texts, in that order, because later steps test against the depth of earlier ones. A frame
 * runs BeginFrame, DrawScene, DrawUi, an optional Capture, then Present. The draw methods share
 * GL's global state, and some rely on what DrawScene set just before them.
 */
#include "engine/render/GlRenderBackend.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include "engine/core/Log.h"
#include "engine/platform/GlApi.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Geometry.h"
#include "engine/render/ImGuiBridge.h"
#include "engine/render/RichText.h"
#include "engine/render/ShapeMesh.h"

namespace engine {

namespace {

// The backend that the ImGuiBridge functions at the end reach, since they are given no object. The
// constructor sets it as its last act, so a constructor that throws leaves it as it was. While it
// is null the bridge calls do nothing.
GlRenderBackend* g_active = nullptr;

// --- Shaders -----------------------------------------------------------------------------------
// Written once, in the common ground of GLSL 3.30 core and GLSL ES 3.00: the version line and
// default precisions come from the context's profile (ShaderHeader).

const char* kMeshVs = R"(layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in float aPart;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor0;
layout(location = 8) in vec4 iColor1;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
flat out float vMirrored;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    // The inverse transpose of rotation * scale, without an inverse per vertex (exact unless a
    // parent's non-uniform scale shears the part).
    mat3 m = mat3(model);
    vNormal = m * (aNormal / vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2])));
    vMirrored = dot(cross(m[0], m[1]), m[2]) < 0.0 ? 1.0 : 0.0;
    vColor = aPart > 0.5 ? iColor1 : iColor0;
    gl_Position = uViewProjection * world;
}
)";

// Ambient light goes from uGround for a normal pointing down (n.y = -1) through an even mix at the
// sides to uSky for one pointing up. A mirrored model matrix reverses the winding, so
// gl_FrontFacing is compared with vMirrored: the normal flips only when the inner side really
// faces the eye. Fog grows exponentially with distance: density 0.02 at 50 units gives 1 -
// exp(-1), about 0.63, and density 0 gives none.
const char* kMeshFs = R"(in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
flat in float vMirrored;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uCamera;
uniform vec3 uFogColor;
uniform float uFogDensity;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    // Seen from behind (a plane from below): light the side that faces the eye.
    if (gl_FrontFacing == (vMirrored > 0.5)) n = -n;
    float diffuse = max(dot(n, uToLight), 0.0);
    vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
    vec3 c = vColor.rgb * (ambient * 0.72 + uLightColor * diffuse * 0.5);
    float fog = 1.0 - exp(-uFogDensity * length(vWorld - uCamera));
    c = mix(c, uFogColor, clamp(fog, 0.0, 1.0));
    // Half a step of noise hides the bands of slow gradients (fog, the floor's falloff).
    c += (fract(sin(dot(gl_FragCoord.xy, vec2(12.9898, 78.233))) * 43758.5453) - 0.5) / 255.0;
    fragColor = vec4(c, vColor.a);
}
)";

// One instance is three vectors and a colour; the spare w components carry shape, arc and corner.
// The corners run from -1 to 1, so iRightArc.xyz and iUpCorner.xyz are half the width and half the
// height. The shape number travels as a float, and adding 0.5 before the cut to int keeps a
// slightly low value from falling to the shape below.
const char* kQuadVs = R"(layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iCenterShape;
layout(location = 2) in vec4 iRightArc;
layout(location = 3) in vec4 iUpCorner;
layout(location = 4) in vec4 iColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
flat out int vShape;
flat out float vArc;
flat out float vCorner;
void main() {
    vec3 w = iCenterShape.xyz + iRightArc.xyz * aCorner.x + iUpCorner.xyz * aCorner.y;
    vUv = aCorner;
    vColor = iColor;
    vShape = int(iCenterShape.w + 0.5);
    vArc = iRightArc.w;
    vCorner = iUpCorner.w;
    gl_Position = uViewProjection * vec4(w, 1.0);
}
)";

// Each shape is a signed distance, negative inside, in units where the quad spans -1 to 1.
// Dividing by fwidth(d) turns it into pixels, so the edge blends over about one pixel at any size.
// The arc is measured from straight up towards the right: p = (1, 0) is 90 degrees, (-1, 0) gives
// -90 and becomes 270, so an arc of 90 keeps the upper right quarter. With shape 1, a corner of
// 0.5 gives r = 1 and the box shrinks to a point, leaving a disc. Numbers without a branch draw a
// disc, except 100, which fades smoothly from centre to rim.
const char* kQuadFs = R"(in vec2 vUv;
in vec4 vColor;
flat in int vShape;
flat in float vArc;
flat in float vCorner;
out vec4 fragColor;

float sdTriangle(vec2 p, vec2 p0, vec2 p1, vec2 p2) {
    vec2 e0 = p1 - p0, e1 = p2 - p1, e2 = p0 - p2;
    vec2 v0 = p - p0, v1 = p - p1, v2 = p - p2;
    vec2 pq0 = v0 - e0 * clamp(dot(v0, e0) / dot(e0, e0), 0.0, 1.0);
    vec2 pq1 = v1 - e1 * clamp(dot(v1, e1) / dot(e1, e1), 0.0, 1.0);
    vec2 pq2 = v2 - e2 * clamp(dot(v2, e2) / dot(e2, e2), 0.0, 1.0);
    float s = sign(e0.x * e2.y - e0.y * e2.x);
    vec2 d = min(min(vec2(dot(pq0, pq0), s * (v0.x * e0.y - v0.y * e0.x)),
                     vec2(dot(pq1, pq1), s * (v1.x * e1.y - v1.y * e1.x))),
                 vec2(dot(pq2, pq2), s * (v2.x * e2.y - v2.y * e2.x)));
    return -sqrt(d.x) * sign(d.y);
}

float sdStar5(vec2 p, float r, float rf) {
    const vec2 k1 = vec2(0.809016994375, -0.587785252292);
    const vec2 k2 = vec2(-k1.x, k1.y);
    p.x = abs(p.x);
    p -= 2.0 * max(dot(k1, p), 0.0) * k1;
    p -= 2.0 * max(dot(k2, p), 0.0) * k2;
    p.x = abs(p.x);
    p.y -= r;
    vec2 ba = rf * vec2(-k1.y, k1.x) - vec2(0.0, 1.0);
    float h = clamp(dot(p, ba) / dot(ba, ba), 0.0, r);
    return length(p - ba * h) * sign(p.y * ba.x - p.x * ba.y);
}

float sdBox(vec2 p, vec2 halfSize) {
    vec2 q = abs(p) - halfSize;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0);
}

float shapeDistance(vec2 p) {
    if (vShape == 0) return sdBox(p, vec2(1.0));
    if (vShape == 1) {
        float r = clamp(vCorner, 0.0, 0.5) * 2.0;
        return sdBox(p, vec2(1.0 - r)) - r;
    }
    if (vShape == 2) return length(p) - 1.0;
    if (vShape == 3) return abs(length(p) - 0.78) - 0.22;
    if (vShape == 4) return sdTriangle(p, vec2(0.0, 0.95), vec2(-0.95, -0.85), vec2(0.95, -0.85));
    if (vShape == 5) return (abs(p.x) + abs(p.y) - 1.0) * 0.70710678;
    if (vShape == 6) {
        float head = sdTriangle(p, vec2(0.0, 1.0), vec2(-0.95, 0.05), vec2(0.95, 0.05));
        float stem = sdBox(p - vec2(0.0, -0.45), vec2(0.36, 0.55));
        return min(head, stem);
    }
    if (vShape == 7) return sdStar5(p, 1.0, 0.45);
    return length(p) - 1.0;
}

void main() {
    vec2 p = vUv;
    if (vArc < 359.99) {
        float a = degrees(atan(p.x, p.y));
        if (a < 0.0) a += 360.0;
        if (a > vArc) discard;
    }
    float alpha;
    if (vShape == 100) {
        float r = clamp(1.0 - length(p), 0.0, 1.0);
        alpha = r * r * (3.0 - 2.0 * r);
    } else {
        float d = shapeDistance(p);
        alpha = clamp(0.5 - d / max(fwidth(d), 1e-4), 0.0, 1.0);
    }
    fragColor = vec4(vColor.rgb, vColor.a * alpha);
    if (fragColor.a < 0.004) discard;
}
)";

// The two axes are half extents on the ground, stored as x and z pairs. The patch is raised by
// 0.012 so that it does not fight with a floor at the same height. The core is the patch less the
// soft width, which leaves room for the fade inside the quad; the lower limits keep smoothstep's
// edges apart and the core positive.
const char* kBlobVs = R"(layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iCenterDark;
layout(location = 2) in vec4 iAxes;
layout(location = 3) in vec4 iSoft;
uniform mat4 uViewProjection;
out vec2 vPos;
flat out vec2 vCore;
flat out float vSoft;
flat out float vDark;
void main() {
    vec2 u = iAxes.xy, v = iAxes.zw;
    vec3 w = iCenterDark.xyz + vec3(u.x, 0.0, u.y) * aCorner.x + vec3(v.x, 0.0, v.y) * aCorner.y;
    w.y += 0.012;
    // In metres along the patch's own axes: the soft edge is as wide everywhere.
    vec2 ext = vec2(length(u), length(v));
    vSoft = max(iSoft.x, 1e-3);
    vCore = max(ext - vSoft, vec2(1e-3));
    vPos = aCorner * ext;
    vDark = iCenterDark.w;
    gl_Position = uViewProjection * vec4(w, 1.0);
}
)";

// With extents (1, 0.5) and softness 0.2 the core is (0.8, 0.3), so r = 0.3 and the stadium's
// straight part reaches 0.5 from the centre. Along the long axis d is 0 at 0.8, and the fade from
// d = -0.1 to d = 0.2 ends at 1.0, exactly the edge of the patch.
const char* kBlobFs = R"(in vec2 vPos;
flat in vec2 vCore;
flat in float vSoft;
flat in float vDark;
uniform vec3 uColor;
out vec4 fragColor;
void main() {
    // Distance to the footprint rounded into a disc or a stadium.
    float r = min(vCore.x, vCore.y);
    vec2 q = abs(vPos) - (vCore - r);
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    float a = vDark * (1.0 - smoothstep(-0.5 * vSoft, vSoft, d));
    fragColor = vec4(uColor, a);
}
)";

// World texts: Dear ImGui's vertices in logical pixels, each with the depth of its text, tested
// against the scene so that what stands in front (the avatar) hides them.
const char* kTextVs = R"(layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aDepth;
uniform vec2 uDisplay;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition.x / uDisplay.x * 2.0 - 1.0, 1.0 - aPosition.y / uDisplay.y * 2.0, aDepth, 1.0);
}
)";

// Glyphs and plain shapes share this shader: a vertex whose uv is the atlas's white pixel comes
// out in its own colour.
const char* kTextFs = R"(in vec2 vUv;
in vec4 vColor;
uniform sampler2D uFont;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uFont, vUv); }
)";

// Needs no vertex buffer: ids 0, 1 and 2 give p = (0, 0), (2, 0) and (0, 2), thus corners (-1,
// -1), (3, -1) and (-1, 3). That one triangle covers the whole screen without a diagonal seam.
// Draw it with three vertices and emptyVao bound.
const char* kFullscreenVs = R"(void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// gl_FragCoord.y counts device pixels from the bottom, so uHeight must be the drawable height, not
// the logical one. The curve is flat at both ends: a quarter of the way up, t becomes about 0.16.
const char* kGradientFs = R"(uniform vec3 uTop;
uniform vec3 uBottom;
uniform float uHeight;
out vec4 fragColor;
void main() {
    float t = clamp(gl_FragCoord.y / uHeight, 0.0, 1.0);
    fragColor = vec4(mix(uBottom, uTop, t * t * (3.0 - 2.0 * t)), 1.0);
}
)";

// In the shadow pass the alpha written here has no effect: the blend factors come from the alpha
// already in the framebuffer, and the colour mask blocks the alpha channel.
const char* kFlatFs = R"(uniform vec3 uColor;
out vec4 fragColor;
void main() { fragColor = vec4(uColor, 1.0); }
)";

// Vertices arrive in world space with their own colour, so there is no model matrix and no
// lighting or fog.
const char* kLineVs = R"(layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

const char* kLineFs = R"(in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// ES wants a default precision for floats in fragment shaders; high everywhere keeps both
// profiles computing alike (the fog and the noise dither would band in mediump).
const char* ShaderHeader(GlProfile profile) {
    // GLSL wants the version directive before anything but comments and blank space, so this text
    // must stay in front of the shader source.
    return profile == GlProfile::Es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                                    : "#version 330 core\n";
}

// Hands GL the header and the body as two strings, which it joins into one source; the null length
// array means that both end in a zero byte. On failure the shader is deleted and the driver's log
// goes into the exception, cut to 2047 characters, so the caller gets either a compiled shader or
// a throw.
GLuint Compile(GLenum type, const char* header, const char* source) {
    const GLuint s = glCreateShader(type);
    const char* parts[] = {header, source};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        glDeleteShader(s);
        throw std::runtime_error(std::string("shader does not compile: ") + log);
    }
    return s;
}

// A linked program and shorthand for its uniforms. It has no destructor, so copying or dropping
// one does not touch the GL object; GlRenderBackend's destructor deletes the ids. The setters
// write to the program in use, so call glUseProgram with this id first.
struct Program {
    GLuint id = 0;
    void Build(GlProfile profile, const char* vs, const char* fs) {
        const char* header = ShaderHeader(profile);
        const GLuint v = Compile(GL_VERTEX_SHADER, header, vs), f = Compile(GL_FRAGMENT_SHADER, header, fs);
        id = glCreateProgram();
        glAttachShader(id, v);
        glAttachShader(id, f);
        glLinkProgram(id);
        // Deleting an attached shader only marks it: GL keeps it until the program that holds it
        // goes, so the link status below is not affected.
        glDeleteShader(v);
        glDeleteShader(f);
        GLint ok = 0;
        glGetProgramiv(id, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[2048] = {};
            glGetProgramInfoLog(id, sizeof log, nullptr, log);
            throw std::runtime_error(std::string("shader program does not link: ") + log);
        }
    }
    // Looks the name up again on each call. A name that is misspelt or that the compiler dropped
    // as unused gives -1, and GL ignores writes to location -1 without an error, so a typo shows
    // only as a missing effect.
    GLint U(const char* name) const { return glGetUniformLocation(id, name); }
    void Mat(const char* name, const glm::mat4& m) const {
        glUniformMatrix4fv(U(name), 1, GL_FALSE, &m[0][0]);
    }
    void Vec3(const char* name, const glm::vec3& v) const { glUniform3f(U(name), v.x, v.y, v.z); }
    void Float(const char* name, float v) const { glUniform1f(U(name), v); }
};

// Buffers of one stored shape. A vao of 0 means not built yet, which MeshFor and the destructor
// both test.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
};

// Copied to the GPU byte for byte: the order of the fields is that of locations 1 to 4 in kQuadVs,
// and their number is the 4 passed to cornerVao. Change all three together.
struct GpuQuad {
    glm::vec4 centerShape, rightArc, upCorner, color;
};

// Matches locations 1 to 3 of kBlobVs and the 3 passed to cornerVao, under the same rule as
// GpuQuad.
struct GpuBlob {
    glm::vec4 centerDark, axes, soft;
};

// Describes one per-instance attribute: the divisor of 1 makes it advance once per instance
// instead of once per vertex. GL records it in the bound vertex array together with the buffer
// bound to GL_ARRAY_BUFFER at this moment, so both must be bound before the call. The offset is in
// bytes.
void InstanceAttrib(GLuint location, GLint components, GLsizei stride, size_t offset) {
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offset));
    glVertexAttribDivisor(location, 1);
}

// True once BeginFrame has attached the OpenGL renderer to the current Dear ImGui context. A
// context alone is not enough, because the calls behind this guard need the renderer's data.
bool ImGuiRunsHere() {
    return ImGui::GetCurrentContext() && ImGui::GetIO().BackendRendererUserData;
}

} // namespace

// GL objects and scratch storage kept from frame to frame. The vectors are cleared rather than
// freed, so their capacity is reused. The window is held by reference and must outlive the
// backend, whose destructor may still call it.
struct GlRenderBackend::Impl {
    Window& window;
    Program mesh, quad, blob, gradient, flat, line, text;
    std::vector<GpuMesh> meshes; // by kind * kCapsuleVariants + variant
    GLuint instanceVbo = 0;
    GLuint cornerVbo = 0;
    GLuint quadVao = 0, quadVbo = 0;
    GLuint blobVao = 0, blobVbo = 0;
    GLuint lineVao = 0, lineVbo = 0;
    GLuint textVao = 0, textVbo = 0, textDepthVbo = 0, textIbo = 0;
    GLuint emptyVao = 0;
    std::vector<GpuQuad> quads;
    std::vector<GpuBlob> blobs;
    std::unique_ptr<ImDrawList> textList;
    std::vector<float> textDepths; // one per vertex of textList
    // The context whose shared data textList was created with. When another context is current,
    // DrawTexts makes a new list, as the old one would point into the wrong context.
    ImGuiContext* textContext = nullptr;
    ShapeMesh textMesh;
    RichTextLayout textLayout;
    // Size of the picture in device pixels, taken at the start of DrawScene and never below 1 on
    // either axis, so it can serve as a divisor.
    glm::ivec2 drawable{1};
    // Whether this frame's alpha channel has already been made opaque; DrawScene resets it.
    bool alphaFixed = false;

    explicit Impl(Window& w) : window(w) {}

    // Finds the slot by kind and variant: kind 2 with variant 3 is 2 * 71 + 3 = 145. Every kind
    // gets 71 slots, though only capsules use more than one, which keeps the index simple. The
    // variant must stay below kCapsuleVariants or it would land in the next kind. A first call
    // changes the bound array buffer and unbinds the vertex array, so callers must bind theirs
    // afterwards.
    GpuMesh& MeshFor(MeshKind kind, int variant) {
        GpuMesh& m = meshes[size_t(kind) * kCapsuleVariants + size_t(variant)];
        if (m.vao) return m;
        // Built once, on first use; never uploaded again.
        const Geometry g = BuildGeometry(kind, variant);
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ibo);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(g.vertices.size() * sizeof(GeometryVertex)),
                     g.vertices.data(), GL_STATIC_DRAW);
        const GLsizei stride = sizeof(GeometryVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(GeometryVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(GeometryVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(GeometryVertex, part)));
        // The index buffer binding belongs to the vertex array, so it has to happen while m.vao is
        // bound; draws then need only the vertex array.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(g.indices.size() * sizeof(uint32_t)),
                     g.indices.data(), GL_STATIC_DRAW);
        m.count = GLsizei(g.indices.size());
        glBindVertexArray(0);
        return m;
    }

    // Draws the batches of one kind of transparency, in the order of f.batches, with one instanced
    // call each. Depth and blend state come from DrawScene, which calls this once for opaque and
    // once for transparent batches.
    void DrawBatches(const FrameData& f, bool transparent) {
        size_t total = 0;
        for (const MeshBatch& b : f.batches)
            if (b.transparent == transparent) total += b.instances.size();
        if (total == 0) return;
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        // A null upload gives the buffer fresh storage of the full size for this pass. The driver
        // can let earlier draws finish with the old storage instead of waiting, and the batches
        // are then written one behind the other.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(total * sizeof(MeshInstance)), nullptr, GL_STREAM_DRAW);
        size_t offset = 0;
        glUseProgram(mesh.id);
        mesh.Mat("uViewProjection", f.viewProjection);
        mesh.Vec3("uToLight", f.toLight);
        mesh.Vec3("uLightColor", glm::vec3(f.lightColor));
        mesh.Vec3("uSky", glm::vec3(f.ambientSky));
        mesh.Vec3("uGround", glm::vec3(f.ambientGround));
        mesh.Vec3("uCamera", f.cameraPosition);
        mesh.Vec3("uFogColor", glm::vec3(f.background));
        mesh.Float("uFogDensity", f.fogDensity);
        for (const MeshBatch& b : f.batches) {
            // Must select the same batches as the count above, otherwise the writes would run past
            // the allocated size.
            if (b.transparent != transparent || b.instances.empty()) continue;
            const size_t bytes = b.instances.size() * sizeof(MeshInstance);
            glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
            glBufferSubData(GL_ARRAY_BUFFER, GLintptr(offset), GLsizeiptr(bytes), b.instances.data());
            GpuMesh& m = MeshFor(b.kind, b.variant);
            glBindVertexArray(m.vao);
            // MeshFor may have left a mesh's vertex buffer bound, and the attribute pointers below
            // take whichever buffer is bound now.
            glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
            const GLsizei stride = sizeof(MeshInstance);
            // A mat4 takes four locations, 3 to 6, one per column of 16 bytes. The pointers are
            // set again for each batch because its instances start at another offset: after a
            // batch of 10 the next starts at 10 * sizeof(MeshInstance). ES 3.0 has no draw call
            // with a base instance that could do this instead.
            for (GLuint c = 0; c < 4; ++c)
                InstanceAttrib(3 + c, 4, stride,
                               offset + offsetof(MeshInstance, model) + c * sizeof(glm::vec4));
            InstanceAttrib(7, 4, stride, offset + offsetof(MeshInstance, color0));
            InstanceAttrib(8, 4, stride, offset + offsetof(MeshInstance, color1));
            glDrawElementsInstanced(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr,
                                    GLsizei(b.instances.size()));
            offset += bytes;
        }
        glBindVertexArray(0);
    }

    // Blends soft dark patches over the opaque meshes already drawn. It leaves the depth mask off
    // and blending on, and in the alpha path also the depth test off, so DrawScene sets all of
    // these again before the next step.
    void DrawShadows(const FrameData& f) {
        if (f.shadows.empty()) return;
        blobs.clear();
        for (const ShadowBlob& s : f.shadows)
            blobs.push_back(
                {glm::vec4(s.center, s.darkness), glm::vec4(s.axisU, s.axisV), glm::vec4(s.soft)});
        glBindBuffer(GL_ARRAY_BUFFER, blobVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(blobs.size() * sizeof(GpuBlob)), blobs.data(),
                     GL_STREAM_DRAW);
        glUseProgram(blob.id);
        blob.Mat("uViewProjection", f.viewProjection);
        blob.Vec3("uColor", glm::vec3(f.shadowColor));
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        // Patches are tested against the scene but leave no depth, so they neither hide each other
        // nor what is drawn later. The negative polygon offset below pulls them slightly towards
        // the eye, in addition to the lift in kBlobVs.
        glDepthMask(GL_FALSE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1.0f, -2.0f);
        glEnable(GL_BLEND);
        if (window.HasAlpha()) {
            // Overlapping shadows darken once: keep the darkest in the alpha channel, then darken
            // the picture by it in one full-screen pass.
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
            // glClear obeys the colour mask, so this empties only the alpha channel and keeps the
            // picture.
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT);
            // GL_MAX ignores the blend factors and keeps the larger value. Where shadows of 0.3
            // and 0.5 overlap the alpha is 0.5, while ordinary blending would darken by 1 - 0.7 *
            // 0.5 = 0.65.
            glBlendEquation(GL_MAX);
            glBlendFunc(GL_ONE, GL_ONE);
            glBindVertexArray(blobVao);
            glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(blobs.size()));
            glDisable(GL_POLYGON_OFFSET_FILL);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
            glBlendEquation(GL_FUNC_ADD);
            // The darkness gathered in alpha now serves as opacity: result = shadow colour * a +
            // picture * (1 - a). Pixels without a shadow have a = 0 and do not change.
            glBlendFunc(GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA);
            // The full-screen triangle lies at a fixed depth, so with the test on, nearer surfaces
            // would cut holes in the darkening.
            glDisable(GL_DEPTH_TEST);
            glUseProgram(flat.id);
            flat.Vec3("uColor", glm::vec3(f.shadowColor));
            glBindVertexArray(emptyVao);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            // The mask is global state: left without alpha it would also limit the draws that
            // follow.
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        } else {
            // Without an alpha channel there is nowhere to gather the darkest value, so each patch
            // blends straight onto the picture and overlaps add up.
            glBlendEquation(GL_FUNC_ADD);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glBindVertexArray(blobVao);
            glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(blobs.size()));
            glDisable(GL_POLYGON_OFFSET_FILL);
        }
        glBindVertexArray(0);
    }

    // The lines come already widened into triangles, hence GL_TRIANGLES and a plain upload. The
    // layout set in the constructor stays valid because glBufferData replaces the storage, not the
    // buffer's name. Depth and blend state are those of DrawScene's transparent step.
    void DrawLines(const FrameData& f) {
        if (f.lines.empty()) return;
        glBindBuffer(GL_ARRAY_BUFFER, lineVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(f.lines.size() * sizeof(LineVertex)), f.lines.data(),
                     GL_STREAM_DRAW);
        glUseProgram(line.id);
        line.Mat("uViewProjection", f.viewProjection);
        glBindVertexArray(lineVao);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(f.lines.size()));
        glBindVertexArray(0);
    }

    // Packs the quads into the layout of kQuadVs and draws them with one call. Instances are
    // blended in the order of f.quads and write no depth, so a later quad covers an earlier one
    // even when it is farther away; the order of the list matters.
    void DrawQuads(const FrameData& f) {
        if (f.quads.empty()) return;
        quads.clear();
        for (const QuadInstance& q : f.quads)
            quads.push_back({glm::vec4(q.center, float(int(q.shape))), glm::vec4(q.right, q.arcDegrees),
                             glm::vec4(q.up, q.corner), q.color});
        glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(quads.size() * sizeof(GpuQuad)), quads.data(),
                     GL_STREAM_DRAW);
        glUseProgram(quad.id);
        quad.Mat("uViewProjection", f.viewProjection);
        glBindVertexArray(quadVao);
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(quads.size()));
        glBindVertexArray(0);
    }

    // Lays all texts out into one private Dear ImGui draw list, then draws that list with kTextVs
    // so it can be depth tested, which the normal UI pass does not do. Does nothing until
    // BeginFrame has set the renderer up.
    void DrawTexts(const FrameData& f) {
        if (f.texts.empty() || !ImGuiRunsHere()) return;
        ImGuiIO& io = ImGui::GetIO();
        if (io.Fonts->Fonts.Size == 0 || !io.Fonts->TexID) return; // not uploaded yet
        ImGuiContext* ctx = ImGui::GetCurrentContext();
        if (!textList || textContext != ctx) {
            textList = std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData());
            textContext = ctx;
        }
        ImFont* font = io.FontDefault ? io.FontDefault : io.Fonts->Fonts[0];
        ImDrawList& dl = *textList;
        // Empties the list but keeps its memory. It also drops the texture and clip stacks, so
        // both are pushed again before any text adds vertices.
        dl._ResetForNewFrame();
        dl.PushTextureID(io.Fonts->TexID);
        dl.PushClipRect(ImVec2(0, 0), ImVec2(float(f.logicalWidth), float(f.logicalHeight)));
        textMesh.glyphFont = font;
        textMesh.whiteUv = io.Fonts->TexUvWhitePixel;
        // Width of the soft edge in logical pixels: 1000 logical over 2000 device pixels gives
        // 0.5.
        textMesh.fringe = float(f.logicalWidth) / float(std::max(1, drawable.x)); // one device pixel
        textDepths.clear();
        for (const TextItem& t : f.texts) {
            textMesh.Begin(&dl);
            DrawWorldText(textMesh, textLayout, font, t);
            textMesh.End();
            // resize fills only the new entries, so each text gives its depth to just the vertices
            // it added. If the first text makes 40 and the second 60, entries 0 to 39 keep the
            // first depth and 40 to 99 get the second. A text that adds nothing changes nothing.
            textDepths.resize(size_t(dl.VtxBuffer.Size), t.ndcDepth);
        }
        if (dl.IdxBuffer.Size == 0) return;

        glBindVertexArray(textVao);
        glBindBuffer(GL_ARRAY_BUFFER, textVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(dl.VtxBuffer.Size * sizeof(ImDrawVert)), dl.VtxBuffer.Data,
                     GL_STREAM_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, textDepthVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(textDepths.size() * sizeof(float)), textDepths.data(),
                     GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, textIbo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(dl.IdxBuffer.Size * sizeof(ImDrawIdx)),
                     dl.IdxBuffer.Data, GL_STREAM_DRAW);
        glUseProgram(text.id);
        glUniform2f(text.U("uDisplay"), float(f.logicalWidth), float(f.logicalHeight));
        glUniform1i(text.U("uFont"), 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, GLuint(reinterpret_cast<intptr_t>(io.Fonts->TexID)));
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendEquation(GL_FUNC_ADD);
        // Colour blends by source alpha as usual, while alpha adds up as coverage: with
        // GL_SRC_ALPHA for both, drawing half-transparent text over an opaque pixel would lower
        // its alpha to 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Dear ImGui can be built with 16 or 32 bit indices, and the draw call has to name the
        // size in use.
        const GLenum indexType = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
        unsigned int firstVertex = 0;
        for (const ImDrawCmd& cmd : dl.CmdBuffer) {
            if (cmd.UserCallback || cmd.ElemCount == 0) continue;
            // Indices count from the command's own first vertex, so the attributes move only when
            // that start changes. Commonly all commands start at 0 and this never runs.
            if (cmd.VtxOffset != firstVertex) TextVertices(firstVertex = cmd.VtxOffset);
            glDrawElements(GL_TRIANGLES, GLsizei(cmd.ElemCount), indexType,
                           reinterpret_cast<const void*>(size_t(cmd.IdxOffset) * sizeof(ImDrawIdx)));
        }
        // The next frame assumes that the attributes start at vertex 0, as firstVertex does, so
        // the vertex array must be left that way.
        if (firstVertex != 0) TextVertices(0);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glBindVertexArray(0);
    }

    // Points the text VAO's attributes at vertex `first` of the buffers. Long texts past 64k
    // vertices start their commands there; ES 3.0 has no glDrawElementsBaseVertex.
    void TextVertices(unsigned int first) {
        // The two buffers have different strides, so the same vertex lies at different byte
        // offsets: vertex 65000 is at 260000 in the depth buffer and at 65000 * sizeof(ImDrawVert)
        // in the other. The text vertex array must be bound, since the pointers are stored in it.
        const size_t at = size_t(first) * sizeof(ImDrawVert);
        glBindBuffer(GL_ARRAY_BUFFER, textVbo);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                              reinterpret_cast<const void*>(at + offsetof(ImDrawVert, pos)));
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                              reinterpret_cast<const void*>(at + offsetof(ImDrawVert, uv)));
        // The colour is four bytes, normalized so that 255 reaches the shader as 1.0.
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                              reinterpret_cast<const void*>(at + offsetof(ImDrawVert, col)));
        glBindBuffer(GL_ARRAY_BUFFER, textDepthVbo);
        glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(float),
                              reinterpret_cast<const void*>(size_t(first) * sizeof(float)));
    }

    // Sets the whole alpha channel to 1 and leaves the colours alone. Shadows use that channel as
    // scratch space and blending changes it, so this has to come after the drawing. Capture and
    // Present both call it, and the flag makes the second call free.
    void FixAlpha() {
        // Nothing may leave the window see-through where compositors honour alpha.
        if (alphaFixed) return;
        alphaFixed = true;
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
};

// Needs the window's GL context to be current. A shader that fails to compile or link throws out
// of here. Mesh slots start empty and are filled by MeshFor when first drawn.
GlRenderBackend::GlRenderBackend(Window& window) : _impl(std::make_unique<Impl>(window)) {
    Impl& m = *_impl;
    const GlProfile profile = window.Profile();
    m.mesh.Build(profile, kMeshVs, kMeshFs);
    m.quad.Build(profile, kQuadVs, kQuadFs);
    m.blob.Build(profile, kBlobVs, kBlobFs);
    m.gradient.Build(profile, kFullscreenVs, kGradientFs);
    m.flat.Build(profile, kFullscreenVs, kFlatFs);
    m.line.Build(profile, kLineVs, kLineFs);
    m.text.Build(profile, kTextVs, kTextFs);
    m.meshes.resize(size_t(MeshKind::Count) * kCapsuleVariants);
    glGenBuffers(1, &m.instanceVbo);
    glGenVertexArrays(1, &m.emptyVao);

    // Ordered for a triangle strip: lower left, lower right, upper left, upper right. Quads and
    // shadow patches share these four corners and differ only in their instance data.
    const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glGenBuffers(1, &m.cornerVbo);
    glBindBuffer(GL_ARRAY_BUFFER, m.cornerVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);

    // Makes a vertex array with the shared corners at location 0 and vec4s per-instance vectors
    // from location 1 on. Each pointer remembers the buffer bound when it was set, so switching to
    // the instance buffer halfway does not disturb the corners. The stride is the size of one
    // instance: 64 bytes for 4 vectors, 48 for 3.
    auto cornerVao = [&](GLuint& vao, GLuint& instances, int vec4s) {
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &instances);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.cornerVbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glBindBuffer(GL_ARRAY_BUFFER, instances);
        for (int i = 0; i < vec4s; ++i)
            InstanceAttrib(GLuint(1 + i), 4, GLsizei(vec4s * sizeof(glm::vec4)),
                           size_t(i) * sizeof(glm::vec4));
        glBindVertexArray(0);
    };
    cornerVao(m.quadVao, m.quadVbo, 4);
    cornerVao(m.blobVao, m.blobVbo, 3);

    glGenVertexArrays(1, &m.textVao);
    glGenBuffers(1, &m.textVbo);
    glGenBuffers(1, &m.textDepthVbo);
    glGenBuffers(1, &m.textIbo);
    glBindVertexArray(m.textVao);
    for (GLuint i = 0; i < 4; ++i)
        glEnableVertexAttribArray(i);
    // Only the pointers are recorded here; the buffers are still empty, and DrawTexts fills them
    // under the same names.
    m.TextVertices(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.textIbo);
    glBindVertexArray(0);

    glGenVertexArrays(1, &m.lineVao);
    glGenBuffers(1, &m.lineVbo);
    glBindVertexArray(m.lineVao);
    glBindBuffer(GL_ARRAY_BUFFER, m.lineVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex),
                          reinterpret_cast<const void*>(offsetof(LineVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex),
                          reinterpret_cast<const void*>(offsetof(LineVertex, color)));
    glBindVertexArray(0);
    g_active = this;
}

// Has to run while the GL context is still current, as it deletes GL objects. Dear ImGui is shut
// down first, while _impl and the window it uses still exist.
GlRenderBackend::~GlRenderBackend() {
    Impl& m = *_impl;
    ShutdownImGui();
    // ShutdownImGui returns early when no context is attached, and the list would then survive it;
    // this drops it in either case.
    m.textList.reset();
    for (GpuMesh& g : m.meshes)
        if (g.vao) {
            glDeleteVertexArrays(1, &g.vao);
            glDeleteBuffers(1, &g.vbo);
            glDeleteBuffers(1, &g.ibo);
        }
    const GLuint buffers[] = {m.instanceVbo, m.cornerVbo, m.quadVbo,      m.blobVbo,
                              m.lineVbo,     m.textVbo,   m.textDepthVbo, m.textIbo};
    glDeleteBuffers(GLsizei(std::size(buffers)), buffers);
    const GLuint vaos[] = {m.quadVao, m.blobVao, m.lineVao, m.textVao, m.emptyVao};
    glDeleteVertexArrays(GLsizei(std::size(vaos)), vaos);
    for (Program* p : {&m.mesh, &m.quad, &m.blob, &m.gradient, &m.flat, &m.line, &m.text})
        glDeleteProgram(p->id);
    // A backend created later may have taken the pointer over, so only the own entry is cleared.
    if (g_active == this) g_active = nullptr;
}

// Attaches Dear ImGui on the first frame that finds a context without a renderer, which also
// covers a context that was destroyed and made anew. Both NewFrame calls belong before
// ImGui::NewFrame. Without a context it does nothing, and the scene can still be drawn.
void GlRenderBackend::BeginFrame() {
    if (!ImGui::GetCurrentContext()) return;
    ImGuiIO& io = ImGui::GetIO();
    if (!io.BackendRendererUserData) {
        _impl->window.InitImGuiPlatform();
        ImGui_ImplOpenGL3_Init(_impl->window.Profile() == GlProfile::Es ? "#version 300 es" : "#version 330");
    }
    ImGui_ImplOpenGL3_NewFrame();
    _impl->window.ImGuiPlatformNewFrame();
}

// Detaches from the current context and may be called repeatedly: once detached, the guard returns
// at once. The text list goes first because it points to shared data owned by the context.
void GlRenderBackend::ShutdownImGui() {
    if (!ImGuiRunsHere()) return;
    _impl->textList.reset();
    _impl->textContext = nullptr;
    ImGui_ImplOpenGL3_Shutdown();
    _impl->window.ShutdownImGuiPlatform();
}

// Swaps the atlas texture after the fonts have changed. DrawTexts reads the texture id afresh each
// frame, so it picks up the new one. Before the renderer is attached there is no texture to
// replace, and the call is skipped.
void GlRenderBackend::ReloadFonts() {
    if (!ImGuiRunsHere()) return;
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    ImGui_ImplOpenGL3_CreateFontsTexture();
}

// Sets every piece of state it depends on instead of trusting what the UI pass or the previous
// frame left behind.
void GlRenderBackend::DrawScene(const FrameData& f) {
    Impl& m = *_impl;
    m.alphaFixed = false;
    m.drawable = glm::max(m.window.DrawableSize(), glm::ivec2(1));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, m.drawable.x, m.drawable.y);
    // glClear obeys the scissor box and the masks below, so leftovers from other drawing would
    // keep parts of the old frame.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE); // mirrored parts (negative scale) would lose their faces
    // The view flips z (a right-handed world shown with +x to the right, looking along +z), so
    // outward faces, counter-clockwise in the world, come out clockwise on screen.
    glFrontFace(GL_CW);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    const glm::vec3 bg(f.background);
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
    // The clear depth stays GL's default 1 (glClearDepth is desktop GL only).
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // Without a camera the frame is just the background colour, already cleared to full opacity.
    if (!f.hasCamera) return;

    if (f.clearFlags == CameraClearFlags::Gradient) {
        // Turning the depth test off also stops depth writes, so the gradient leaves the cleared
        // depth of 1 behind it and every mesh still draws over it.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glUseProgram(m.gradient.id);
        // A background of 0.5 gives 0.62 at the top and 0.46 at the bottom. The added 0.06 lifts
        // the top even on black, and the limit of 1 holds for bright colours.
        m.gradient.Vec3("uTop", glm::min(bg * 1.12f + glm::vec3(0.06f), glm::vec3(1.0f)));
        m.gradient.Vec3("uBottom", bg * 0.92f);
        m.gradient.Float("uHeight", float(m.drawable.y));
        glBindVertexArray(m.emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    m.DrawBatches(f, false);

    // Shadows need the depth of the opaque meshes to be hidden by them, and they come before the
    // transparent step so that see-through things are laid over the darkened ground.
    m.DrawShadows(f);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Transparent surfaces are hidden by opaque ones but do not hide each other, so what lies
    // behind one still shows through it if it is drawn later.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    m.DrawBatches(f, true);
    m.DrawLines(f);
    m.DrawQuads(f);
    // glClear skips the depth buffer while the mask is off, so it is turned on again here.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);

    m.DrawTexts(f);
    glUseProgram(0);
}

// Draws the UI over the finished scene. The draw data is null or not valid until ImGui::Render has
// run for the frame, and then nothing is drawn.
void GlRenderBackend::DrawUi() {
    if (!ImGuiRunsHere()) return;
    if (ImDrawData* d = ImGui::GetDrawData(); d && d->Valid && d->CmdListsCount > 0)
        ImGui_ImplOpenGL3_RenderDrawData(d);
}

// Reads the back buffer into out as RGBA, top row first. Call it before Present, since the back
// buffer's content is undefined after the swap. It returns false when GL reports an error, and out
// then already has its new size but no picture.
bool GlRenderBackend::Capture(PixelImage& out) {
    Impl& m = *_impl;
    m.FixAlpha();
    const glm::ivec2 size = glm::max(m.window.DrawableSize(), glm::ivec2(1));
    out.width = size.x;
    out.height = size.y;
    out.rgba.resize(size_t(size.x) * size.y * 4);
    std::vector<uint8_t> rows(out.rgba.size());
    // GL keeps old errors until they are asked for; emptying them first makes the check after
    // glReadPixels speak for this read alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // Rows must follow each other without padding, as the stride used in the copy assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    if (glGetError() != GL_NO_ERROR) return false;
    // GL rows come bottom-up.
    const size_t stride = size_t(size.x) * 4;
    // Turns the picture over: with a height of 3, output row 0 comes from row 2, row 1 from row 1
    // and row 2 from row 0.
    for (int y = 0; y < size.y; ++y)
        std::copy_n(rows.data() + size_t(size.y - 1 - y) * stride, stride,
                    out.rgba.data() + size_t(y) * stride);
    return true;
}

// The alpha is fixed last, after scene and UI, so that what reaches the screen is opaque.
void GlRenderBackend::Present() {
    _impl->FixAlpha();
    _impl->window.SwapBuffers();
}

// To be called while the context is still current and alive, because the shutdown reads its data.
void ImGuiBridge::ContextDestroying() {
    if (g_active) g_active->ShutdownImGui();
}

void ImGuiBridge::ReloadFonts() {
    if (g_active) g_active->ReloadFonts();
}

} // namespace engine
