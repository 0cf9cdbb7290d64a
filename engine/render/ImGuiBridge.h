#pragma once

namespace engine {

// How the UI's Dear ImGui context meets the window and the renderer.
//  - The UI creates the context (and loads its fonts) whenever it likes.
//  - From the next frame on, a windowed renderer initialises Dear ImGui's SDL2 and OpenGL3
//    backends for it and, at the start of every frame (Initialization, entry "RenderBegin"), runs
//    their NewFrame and sets io.DisplaySize to the logical screen (Screen::Width x Height) with
//    the framebuffer scale and mouse position to match. Headless, nothing touches the context.
//  - The UI calls ImGui::NewFrame() in EarlyUpdate or later, and ImGui::Render() before the
//    renderer draws the UI (in "Gui", or in the callback given to Renderer::SetUiDrawCallback).
//    Placed before the "Input" entry (AddHook(Phase::EarlyUpdate, ..., HookPlace::Before,
//    Input::Attach(world))), NewFrame has updated io.WantCaptureMouse and the hovered window
//    by the time this frame's pointer events reach the listeners, so a tap on a HUD button can be
//    told from a joystick press.
//  - Fonts changed after the first frame need ImGui_ImplOpenGL3_DestroyFontsTexture() and
//    CreateFontsTexture() (ImGuiBridge::ReloadFonts does both when a window renders).
//  - Before destroying the context the UI calls ImGuiBridge::ContextDestroying().
namespace ImGuiBridge {
// Shuts the backends down for the current context, if they run for it.
void ContextDestroying();
// Re-uploads the font atlas, if the backends run for the current context.
void ReloadFonts();
} // namespace ImGuiBridge

} // namespace engine
