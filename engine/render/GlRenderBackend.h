#pragma once

#include <memory>

#include "engine/render/RenderBackend.h"

namespace engine {

class Window;

// Draws frames with OpenGL 3.3 into a Window (whose context must be current).
class GlRenderBackend final : public IRenderBackend {
public:
    explicit GlRenderBackend(Window& window);
    ~GlRenderBackend() override;

    bool IsHeadless() const override { return false; }
    void BeginFrame() override;
    void DrawScene(const FrameData& frame) override;
    void DrawUi() override;
    bool Capture(PixelImage& out) override;
    void Present() override;

    // The Dear ImGui backends (ImGuiBridge).
    void ShutdownImGui();
    void ReloadFonts();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace engine
