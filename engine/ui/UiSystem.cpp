#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "engine/core/Log.h"
#include "engine/core/ScopedHook.h"
#include "engine/platform/Storage.h"
#include "engine/render/ImGuiBridge.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/ui/detail/UiMesh.h"
#include "engine/ui/detail/UiTree.h"

namespace engine {

namespace {

// Latin-1, general punctuation (dashes, quotes, ellipsis, bullets), currency signs, arrows.
const ImWchar kGlyphRanges[] = {0x0020, 0x00FF, 0x2010, 0x205E, 0x20A0, 0x20CF, 0x2190, 0x21FF, 0};

// The atlas outlives UI systems (tests make one per World); rasterising DejaVu takes a while.
struct SharedAtlas {
    std::unique_ptr<ImFontAtlas> atlas;
    float oversample = 0.0f;
    std::string key;
    ImFont* widget = nullptr;
    ImFont* regular = nullptr;
    ImFont* bold = nullptr;
    uint32_t generation = 0;
};

SharedAtlas& Atlas() {
    static SharedAtlas a;
    return a;
}

ImFont* AddFont(ImFontAtlas& atlas, const std::string& path, float size) {
    ImFontConfig cfg;
    cfg.OversampleH = 1; // texts scale from a large size; horizontal oversampling buys nothing
    cfg.OversampleV = 1;
    cfg.PixelSnapH = false;
    // Through SDL's files, as the data files are (a phone reads it from the package).
    if (std::optional<std::string> ttf = Storage::ReadFile(path); ttf && !ttf->empty()) {
        // The atlas owns and frees the copy.
        void* data = IM_ALLOC(ttf->size());
        std::memcpy(data, ttf->data(), ttf->size());
        if (ImFont* f = atlas.AddFontFromMemoryTTF(data, int(ttf->size()), size, &cfg, kGlyphRanges))
            return f;
    }
    LogError("UI font not found, using the built-in one: " + path);
    ImFontConfig fallback;
    fallback.SizePixels = size;
    return atlas.AddFontDefault(&fallback);
}

// Glyphs rasterised at the size they appear on the device, in quarter steps, never below 1:1.
float OversampleFor(float framebufferScale) {
    return std::clamp(std::ceil(framebufferScale * 4.0f - 1e-3f) / 4.0f, 1.0f, 4.0f);
}

void EnsureAtlas(const UiSystemOptions& o, float oversample) {
    SharedAtlas& a = Atlas();
    const std::string key = o.regularFont + "|" + o.boldFont + "|" + std::to_string(o.widgetFontSize) + "|" +
                            std::to_string(o.textFontSize);
    if (a.atlas && a.oversample == oversample && a.key == key) return;
    if (!a.atlas) a.atlas = std::make_unique<ImFontAtlas>();
    a.atlas->Clear();
    a.widget = AddFont(*a.atlas, o.regularFont, std::floor(o.widgetFontSize * oversample));
    a.regular = AddFont(*a.atlas, o.regularFont, std::floor(o.textFontSize * oversample));
    a.bold = AddFont(*a.atlas, o.boldFont, std::floor(o.textFontSize * oversample));
    a.atlas->Build();
    // Widgets measure in logical pixels; the glyphs were rasterised larger for the device.
    if (a.widget->FontSize > 0.0f) a.widget->Scale = o.widgetFontSize / a.widget->FontSize;
    a.oversample = oversample;
    a.key = key;
    ++a.generation;
}

// ImGui reports, printf style, each Begin or Push that a failed OnGui left open.
void LogRecovery(void*, const char* fmt, ...) {
    char buf[256];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    LogError(std::string("GUI pass left unbalanced: ") + buf);
}

void ApplyPhoneStyle(ImGuiStyle& st) {
    ImGui::StyleColorsDark(&st);
    st.WindowPadding = ImVec2(28, 24);
    st.FramePadding = ImVec2(22, 14);
    st.ItemSpacing = ImVec2(18, 18);
    st.ItemInnerSpacing = ImVec2(14, 10);
    st.TouchExtraPadding = ImVec2(6, 6);
    st.IndentSpacing = 28;
    st.ScrollbarSize = 28;
    st.GrabMinSize = 28;
    st.WindowBorderSize = 0;
    st.PopupBorderSize = 0;
    st.WindowRounding = 22;
    st.ChildRounding = 16;
    st.FrameRounding = 16;
    st.PopupRounding = 16;
    st.ScrollbarRounding = 14;
    st.GrabRounding = 14;
    st.TabRounding = 14;
    st.WindowTitleAlign = ImVec2(0.5f, 0.5f);
    st.WindowMinSize = ImVec2(64, 64);
    ImVec4* c = st.Colors;
    c[ImGuiCol_WindowBg] = ImVec4(0.10f, 0.11f, 0.14f, 0.96f);
    c[ImGuiCol_TitleBg] = c[ImGuiCol_TitleBgActive] = ImVec4(0.16f, 0.18f, 0.23f, 1.0f);
    c[ImGuiCol_Button] = ImVec4(0.22f, 0.47f, 0.86f, 1.0f);
    c[ImGuiCol_ButtonHovered] = ImVec4(0.28f, 0.54f, 0.92f, 1.0f);
    c[ImGuiCol_ButtonActive] = ImVec4(0.16f, 0.38f, 0.74f, 1.0f);
}

} // namespace

struct UiSystem::Impl {
    World* world = nullptr;
    UiSystemOptions options;
    ImGuiContext* context = nullptr;
    ScopedHook beginHook, endHook;
    bool inFrame = false;
    float oversample = 1.0f;

    enum class Sample : uint8_t { Move, Press, Release, Leave };
    struct PointerSample {
        glm::vec2 pos;
        Sample kind;
    };
    std::vector<PointerSample> queue;
    bool mouseDown = false;
    // The last logical pointer position: a window's platform backend may have written window
    // coordinates into ImGui since, so it is put back every frame.
    ImVec2 mousePos{-FLT_MAX, -FLT_MAX};

    // The button state once everything queued has been applied.
    bool QueuedDown() const {
        bool d = mouseDown;
        for (const auto& s : queue)
            if (s.kind == Sample::Press)
                d = true;
            else if (s.kind == Sample::Release)
                d = false;
        return d;
    }

    UiMesh mesh;

    // The canvases' triangles, kept between frames and built again only when something in them
    // changed. A typical unchanged frame must neither build geometry nor allocate.
    std::unique_ptr<ImDrawList> canvasList;
    struct Drawn {
        const AGraphic* graphic;
        UiRect clip;
        bool clipped;
        bool operator==(const Drawn&) const = default;
    };
    // What canvasList holds, in drawing order; the next frame's list is gathered beside it. The
    // old list's pointers are only compared, never followed: its graphics may be gone.
    std::vector<Drawn> drawn, drawnNext;
    // Where each of `drawn` sits in canvasList: a graphic built again with as many vertices and
    // indices as before (a price with as many digits) is written over its old place.
    struct Placed {
        uint32_t vtxAt = 0, idxAt = 0, vertices = 0, indices = 0;
        ImDrawIdx base = 0;
        bool oneRun = false;
    };
    std::vector<Placed> placed;
    // Places in drawnNext of the graphics built again this frame.
    std::vector<uint32_t> rebuilt;
    bool canvasListValid = false;
    ImTextureID canvasListTexture = nullptr;
    ImVec2 canvasListDisplay{0.0f, 0.0f};
    // ImGui's draw lists of the frame with canvasList in front.
    std::vector<ImDrawList*> drawLists;
    bool alwaysBuildGeometry = false;
    uint64_t geometryBuilds = 0;
};

UiSystem* UiSystem::Current() {
    World* w = World::CurrentOrNull();
    return w ? w->FindSystem<UiSystem>() : nullptr;
}

UiSystem::UiSystem(World& world, UiSystemOptions options) : _impl(std::make_unique<Impl>()) {
    Impl& m = *_impl;
    m.world = &world;
    m.options = std::move(options);
    m.oversample = OversampleFor(UiScreen::FramebufferScale());
    EnsureAtlas(m.options, m.oversample);

    IMGUI_CHECKVERSION();
    m.context = ImGui::CreateContext(Atlas().atlas.get());
    ImGui::SetCurrentContext(m.context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    // Our draw lists may pass 64k vertices; the GL3 backend draws with vertex offsets and
    // headless nothing draws them at all.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    io.FontDefault = Atlas().widget;
    io.DisplaySize = ImVec2(UiScreen::Size().x, UiScreen::Size().y);
    ApplyPhoneStyle(ImGui::GetStyle());
    m.canvasList = std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData());
    m.drawLists.reserve(32);
    m.rebuilt.reserve(64);

    UiEventSystem::Reset();
    m.beginHook = ScopedHook(world, world.AddHook(
                                        Phase::PostLateUpdate, "UINewFrame", [this] { BeginFrame(); },
                                        HookPlace::Before, world.Entry(WorldEntry::Gui)));
    // A renderer made earlier still draws this frame's UI.
    const Renderer* renderer = world.FindSystem<Renderer>();
    m.endHook = ScopedHook(world, world.AddHook(
                                      Phase::PostLateUpdate, "UI", [this] { EndFrame(); },
                                      renderer ? HookPlace::Before : HookPlace::End,
                                      renderer ? renderer->RenderEntry() : HookId{}));
}

UiSystem::~UiSystem() {
    Impl& m = *_impl;
    m.beginHook.Reset();
    m.endHook.Reset();
    ImGui::SetCurrentContext(m.context);
    if (m.inFrame) ImGui::EndFrame();
    m.canvasList.reset(); // before the shared data it points to goes with the context
    // A window's backends hold GL objects and SDL state for this context.
    ImGuiBridge::ContextDestroying();
    ImGui::DestroyContext(m.context);
    ImGui::SetCurrentContext(nullptr);
    UiEventSystem::Reset();
}

bool UiSystem::InFrame() const {
    return _impl->inFrame;
}
uint32_t UiSystem::FontAtlasGeneration() const {
    return Atlas().generation;
}
ImFont* UiSystem::TextFont(bool bold) const {
    return bold ? Atlas().bold : Atlas().regular;
}
ImFont* UiSystem::WidgetFont() const {
    return Atlas().widget;
}

bool UiSystem::IsOverWindow(glm::vec2 p) const {
    ImGuiContext& g = *_impl->context;
    const ImVec2 pad = g.Style.TouchExtraPadding;
    for (ImGuiWindow* w : g.Windows) {
        // Active is last frame's: it is cleared only by the next NewFrame.
        if (!w->Active || w->Hidden || (w->Flags & ImGuiWindowFlags_NoMouseInputs)) continue;
        ImRect r = w->Rect();
        r.Expand(pad);
        if (r.Contains(ImVec2(p.x, p.y))) return true;
    }
    return false;
}

void UiSystem::QueuePointer(glm::vec2 p, bool down) {
    auto& q = _impl->queue;
    // Moves in a row only need the last one: the queue stays as short as the presses in it.
    if (!q.empty() && q.back().kind == Impl::Sample::Move && down == _impl->QueuedDown()) {
        q.back().pos = p;
        return;
    }
    const bool last = _impl->QueuedDown();
    Impl::Sample kind = Impl::Sample::Move;
    if (down != last) kind = down ? Impl::Sample::Press : Impl::Sample::Release;
    q.push_back({p, kind});
}

void UiSystem::QueuePointerLeave() {
    _impl->queue.push_back({glm::vec2(-FLT_MAX), Impl::Sample::Leave});
}

void UiSystem::BeginFrame() {
    Impl& m = *_impl;
    ImGui::SetCurrentContext(m.context);
    if (m.inFrame) ImGui::EndFrame(); // the last frame never reached "UI"

    const float fbScale = UiScreen::FramebufferScale();
    if (const float os = OversampleFor(fbScale); os != m.oversample) {
        m.oversample = os;
        const uint32_t generation = Atlas().generation;
        EnsureAtlas(m.options, os);
        ImGui::GetIO().FontDefault = Atlas().widget;
        // The glyphs moved in the atlas: the texture the renderer holds must move with them, or
        // every text samples the old picture at the new places.
        if (Atlas().generation != generation) ImGuiBridge::ReloadFonts();
    }
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(UiScreen::Size().x, UiScreen::Size().y);
    io.DisplayFramebufferScale = ImVec2(fbScale, fbScale);
    io.DeltaTime = std::max(m.world->GetTime().UnscaledDeltaTime(), 1e-4f);

    // Moves apply at once; a press, release or leave waits for a frame of its own.
    size_t i = 0;
    bool changed = false;
    for (; i < m.queue.size(); ++i) {
        const auto& s = m.queue[i];
        if (s.kind != Impl::Sample::Move) {
            if (changed) break;
            changed = true;
            if (s.kind == Impl::Sample::Press) m.mouseDown = true;
            if (s.kind == Impl::Sample::Release) m.mouseDown = false;
        }
        m.mousePos = ImVec2(s.pos.x, s.pos.y);
    }
    m.queue.erase(m.queue.begin(), m.queue.begin() + std::ptrdiff_t(i));
    io.MousePos = m.mousePos;
    io.MouseDown[0] = m.mouseDown;

    ImGui::NewFrame();
    m.inFrame = true;
}

void UiSystem::SetAlwaysBuildGeometry(bool always) {
    _impl->alwaysBuildGeometry = always;
}

bool UiSystem::BuildsGeometry() const {
    if (_impl->alwaysBuildGeometry) return true;
    Renderer* renderer = _impl->world->FindSystem<Renderer>();
    return renderer && !renderer->Backend().IsHeadless();
}

uint64_t UiSystem::GeometryBuilds() const {
    return _impl->geometryBuilds;
}

void UiSystem::EndFrame() {
    Impl& m = *_impl;
    if (!m.inFrame) return;
    ImGui::SetCurrentContext(m.context);
    const bool geometry = BuildsGeometry();
    try {
        // Headless the layout still runs: code reads the rectangles it places, and pointers are
        // routed through them.
        if (geometry)
            DrawCanvases();
        else
            UiTree::Shared().Build();
    } catch (const std::exception& e) {
        m.canvasListValid = false;
        LogError(std::string("UI drawing failed: ") + e.what());
    }
    // An OnGui that threw between a Begin and its End must not take the whole UI down.
    ImGui::ErrorCheckEndFrameRecover(&LogRecovery);
    ImGui::Render();
    if (geometry) AddCanvasesToDrawData();
    m.inFrame = false;
}

void UiSystem::DrawCanvases() {
    Impl& m = *_impl;
    UiTree& tree = UiTree::Shared();
    tree.Build();
    UiMesh& mesh = m.mesh;
    mesh.regular = Atlas().regular;
    mesh.bold = Atlas().bold;
    mesh.whiteUv = ImGui::GetIO().Fonts->TexUvWhitePixel;
    mesh.fringe = 1.0f / UiScreen::FramebufferScale();
    const uint32_t atlas = Atlas().generation;

    m.drawnNext.clear();
    m.rebuilt.clear();
    bool manyRebuilt = false;
    for (const UiNode& node : tree.Nodes()) {
        for (const auto& c : node.object->Components()) {
            AUiBehaviour* ui = AUiBehaviour::Of(*c);
            if (!ui || !(ui->Roles() & UiRole::Graphic) || !ui->IsActiveAndEnabled()) continue;
            auto* g = static_cast<AGraphic*>(ui);
            AGraphic::BuiltFor key;
            key.rect = node.rect;
            key.toScreen = node.toScreen;
            key.alpha = node.alpha;
            key.scale = node.scale;
            key.fringe = mesh.fringe;
            key.atlas = atlas;
            key.valid = true;
            const bool content = g->TakeContentChange();
            bool built = false;
            if (content || !(static_cast<const AGraphic::BuiltFor&>(g->_builtFor) == key)) {
                g->_builtFor = AGraphic::BuiltFor{}; // until the build below has finished
                mesh.Begin(g->_geometry, node.toScreen, node.alpha);
                g->Populate(mesh, node.rect, node.scale);
                mesh.End();
                g->_builtFor = key;
                ++m.geometryBuilds;
                built = true;
            }
            if (g->_geometry.Empty()) continue;
            if (built) {
                if (m.rebuilt.size() < m.rebuilt.capacity())
                    m.rebuilt.push_back(uint32_t(m.drawnNext.size()));
                else
                    manyRebuilt = true; // cheaper to assemble the whole list than to grow this
            }
            m.drawnNext.push_back({g, node.clip, node.clipped});
        }
    }
    const ImGuiIO& io = ImGui::GetIO();
    const bool sameList =
        m.canvasListValid && m.drawnNext == m.drawn && m.canvasListTexture == io.Fonts->TexID &&
        m.canvasListDisplay.x == io.DisplaySize.x && m.canvasListDisplay.y == io.DisplaySize.y;
    std::swap(m.drawn, m.drawnNext);
    ImDrawList& dl = *m.canvasList;
    if (sameList && !manyRebuilt) {
        bool patched = true;
        for (uint32_t i : m.rebuilt) {
            const ShapeGeometry& geo = m.drawn[i].graphic->_geometry;
            const Impl::Placed& p = m.placed[i];
            if (!p.oneRun || geo.runs.size() != 1 || geo.vtx.size() != p.vertices ||
                geo.idx.size() != p.indices) {
                patched = false;
                break;
            }
            std::memcpy(static_cast<void*>(dl.VtxBuffer.Data + p.vtxAt), geo.vtx.data(),
                        geo.vtx.size() * sizeof(ShapeVertex));
            for (size_t k = 0; k < geo.idx.size(); ++k)
                dl.IdxBuffer.Data[p.idxAt + k] = ImDrawIdx(p.base + geo.idx[k]);
        }
        if (patched) return;
    }

    m.canvasListValid = false;
    dl._ResetForNewFrame();
    dl.PushTextureID(io.Fonts->TexID);
    dl.PushClipRectFullScreen();
    if (m.placed.size() < m.drawn.size()) m.placed.resize(m.drawn.size());
    for (size_t i = 0; i < m.drawn.size(); ++i) {
        const Impl::Drawn& d = m.drawn[i];
        const ShapeGeometry& geo = d.graphic->_geometry;
        if (d.clipped)
            dl.PushClipRect(ImVec2(d.clip.min.x, d.clip.min.y), ImVec2(d.clip.max.x, d.clip.max.y), true);
        Impl::Placed& p = m.placed[i];
        p.vtxAt = uint32_t(dl.VtxBuffer.Size);
        p.idxAt = uint32_t(dl.IdxBuffer.Size);
        geo.AppendTo(dl);
        p.vertices = uint32_t(geo.vtx.size());
        p.indices = uint32_t(geo.idx.size());
        p.oneRun = geo.runs.size() == 1 && !geo.idx.empty();
        p.base = p.oneRun ? ImDrawIdx(dl.IdxBuffer.Data[p.idxAt] - geo.idx[0]) : ImDrawIdx(0);
        if (d.clipped) dl.PopClipRect();
    }
    dl._PopUnusedDrawCmd();
    m.canvasListTexture = io.Fonts->TexID;
    m.canvasListDisplay = io.DisplaySize;
    m.canvasListValid = true;
}

void UiSystem::AddCanvasesToDrawData() {
    Impl& m = *_impl;
    ImDrawData* dd = ImGui::GetDrawData();
    const ImDrawList& canvases = *m.canvasList;
    if (!dd || !dd->Valid || !m.canvasListValid || canvases.VtxBuffer.Size == 0) return;
    // Behind every immediate-mode window, as ImGui's background list would be.
    m.drawLists.clear();
    m.drawLists.push_back(m.canvasList.get());
    for (int i = 0; i < dd->CmdListsCount; ++i)
        m.drawLists.push_back(dd->CmdLists[i]);
    dd->CmdLists = m.drawLists.data();
    dd->CmdListsCount = int(m.drawLists.size());
    dd->TotalVtxCount += canvases.VtxBuffer.Size;
    dd->TotalIdxCount += canvases.IdxBuffer.Size;
}

} // namespace engine
