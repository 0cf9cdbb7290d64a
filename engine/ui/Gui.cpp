/*
 * Wraps ImGui calls as widgets that do nothing unless a UiSystem exists and is inside its frame.
 * Every public call goes through Ready first, which also restarts the shared counters on a new
 * ImGui frame. One counter lets EndWindow match its End to an earlier BeginWindow; the other names
 * the free-standing boxes. Plain widgets land in ImGui's current window, while the rectangle form
 * of Button opens and closes a window of its own. The counters and text buffers are unguarded
 * statics, so calls must come from one thread.
 */
#include "engine/ui/Gui.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "engine/render/RichText.h"
#include "engine/render/ShapeMesh.h"
#include "engine/ui/UiSystem.h"

namespace engine::gui {

namespace {

// ImGui's frame count is never negative, so the first Ready always resets the counters.
int g_frame = -1;
int g_openWindows = 0;
int g_boxIndex = 0;

// Counters start afresh each frame, also after an OnGui that threw half-way.
bool Ready() {
    UiSystem* ui = UiSystem::Current();
    if (!ui || !ui->InFrame()) return false;
    if (g_frame != ImGui::GetFrameCount()) {
        g_frame = ImGui::GetFrameCount();
        g_openWindows = 0;
        g_boxIndex = 0;
    }
    return true;
}

// ImGui wants terminated strings; one reused buffer keeps a frame free of allocation.
const char* Z(std::string_view s) {
    // The pointer holds only until the next call of Z, so two results cannot be used together. A
    // zero byte inside the text ends it early for ImGui.
    static std::string buf;
    buf.assign(s.data(), s.size());
    return buf.c_str();
}

ImU32 Col(const Color& c) {
    return PackColor(c);
}

// A box's text laid out and drawn as UI texts are, inline sprites included.
void DrawBoxText(ImDrawList& dl, const UiRect& rect, std::string_view text, const BoxStyle& box) {
    static RichTextLayout layout;
    static ShapeMesh mesh;
    // Not tested for null: the caller has already passed Ready in the same call.
    UiSystem* ui = UiSystem::Current();
    RichTextStyle style;
    style.font = ui->TextFont(box.bold);
    style.size = style.step = box.fontSize;
    style.align = AnchorFraction(box.alignment);
    style.color = box.textColor;
    style.pixelSnap = true;
    layout.Build(text, style.font, style.size, FLT_MAX);
    mesh.glyphFont = ui->TextFont(true);
    mesh.whiteUv = ImGui::GetIO().Fonts->TexUvWhitePixel;
    // At a framebuffer scale of 2 this gives 0.5.
    mesh.fringe = 1.0f / UiScreen::FramebufferScale();
    mesh.Begin(&dl);
    layout.Draw(mesh, rect.min, rect.max, style);
    mesh.End();
}

} // namespace

bool BeginWindow(std::string_view title, bool* open) {
    if (!Ready()) return false;
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    // The second 0.5 pair is the window's pivot, so its centre lands on the screen's centre. Set
    // every frame, it keeps the window centred while auto-resize changes its size.
    ImGui::SetNextWindowPos(ImVec2(screen.x * 0.5f, screen.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    // A 1000 by 2000 screen allows widths from 800 to 950 and heights up to 1800.
    ImGui::SetNextWindowSizeConstraints(ImVec2(screen.x * 0.8f, 0.0f),
                                        ImVec2(screen.x * 0.95f, screen.y * 0.9f));
    // Counted whatever Begin returns, because ImGui wants an End even after a false result.
    ++g_openWindows;
    return ImGui::Begin(Z(title), open,
                        ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse |
                            ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove);
}

void EndWindow() {
    // An End without its Begin is an error in ImGui, so a surplus call is dropped here.
    if (!Ready() || g_openWindows <= 0) return;
    --g_openWindows;
    ImGui::End();
}

void Label(std::string_view text) {
    if (!Ready()) return;
    ImGui::PushTextWrapPos(0.0f);
    // Passing the end pointer avoids a terminated copy, and percent signs stay plain text.
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopTextWrapPos();
}

bool Button(std::string_view label) {
    if (!Ready()) return false;
    // A tiny negative width makes ImGui stretch the button to the right edge; zero height takes
    // the default.
    return ImGui::Button(Z(label), ImVec2(-FLT_MIN, 0.0f));
}

bool Switch(std::string_view label, bool* value) {
    if (!Ready() || !value) return false;
    // The label separates the "##switch" ids, so two switches in one window need different labels.
    ImGui::PushID(Z(label));
    const float h = ImGui::GetFrameHeight();
    const float w = h * 1.8f;
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(label.data(), label.data() + label.size());
    ImGui::SameLine();
    const float right = ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x;
    // With the cursor at 300, 200 left and a 90 wide track, the switch starts at 410. After a long
    // label the maximum keeps it from sliding back over the text.
    ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), right - w));
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const bool tapped = ImGui::InvisibleButton("##switch", ImVec2(w, h));
    // Flipped before drawing, so the new state shows in the same frame.
    if (tapped) *value = !*value;
    const ImGuiStyle& st = ImGui::GetStyle();
    const ImU32 track = ImGui::GetColorU32(*value ? st.Colors[ImGuiCol_Button] : st.Colors[ImGuiCol_FrameBg]);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(p, ImVec2(p.x + w, p.y + h), track, h * 0.5f);
    // For a height of 50 the track is 90 wide and the knob's radius 22, centred 25 from the left
    // when off and 65 when on.
    const float r = h * 0.5f - 3.0f;
    const float cx = *value ? p.x + w - h * 0.5f : p.x + h * 0.5f;
    dl->AddCircleFilled(ImVec2(cx, p.y + h * 0.5f), r, IM_COL32(245, 245, 245, 255), 32);
    ImGui::PopID();
    return tapped;
}

bool LinkButton(std::string_view label) {
    if (!Ready()) return false;
    const char* text = Z(label);
    const ImVec2 size = ImGui::CalcTextSize(text);
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const bool tapped = ImGui::InvisibleButton(text, size);
    // IsItemHovered asks about the last item, so it must follow the invisible button directly.
    const ImU32 col = ImGui::IsItemHovered() ? IM_COL32(140, 190, 255, 255) : IM_COL32(100, 160, 255, 255);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddText(p, col, label.data(), label.data() + label.size());
    dl->AddLine(ImVec2(p.x, p.y + size.y), ImVec2(p.x + size.x, p.y + size.y), col, 2.0f);
    return tapped;
}

void Separator() {
    if (Ready()) ImGui::Separator();
}
void Spacing() {
    if (Ready()) ImGui::Spacing();
}
void SameLine() {
    if (Ready()) ImGui::SameLine();
}

bool Button(const UiRect& rect, std::string_view text, const BoxStyle& style) {
    if (!Ready()) return false;
    // Each box is a small window of its own, named by its order in the frame.
    char name[32];
    // Names follow call order: if an earlier box is left out, later ones take over its ImGui
    // window and state.
    std::snprintf(name, sizeof name, "##GuiBox%d", g_boxIndex++);
    // At least one pixel each way: ImGui reads a zero window size as auto-fit and rejects a
    // zero-sized invisible button.
    const ImVec2 pos(rect.min.x, rect.min.y),
        size(std::max(1.0f, rect.Width()), std::max(1.0f, rect.Height()));
    ImGui::SetNextWindowPos(pos);
    ImGui::SetNextWindowSize(size);
    // Begin reads both values, so they are pushed before it. Without them padding would shift the
    // hit area and small boxes would be enlarged.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
    bool tapped = false;
    if (ImGui::Begin(name, nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoNav |
                         ImGuiWindowFlags_NoFocusOnAppearing)) {
        tapped = ImGui::InvisibleButton("##box", size);
        ImDrawList* dl = ImGui::GetWindowDrawList();
        dl->AddRectFilled(pos, ImVec2(pos.x + size.x, pos.y + size.y), Col(style.background), style.rounding);
        DrawBoxText(*dl, UiRect::FromPosSize({pos.x, pos.y}, {size.x, size.y}), text, style);
    }
    // Outside the if, since End and both pops are due even when Begin returns false.
    ImGui::End();
    ImGui::PopStyleVar(2);
    return tapped;
}

} // namespace engine::gui
