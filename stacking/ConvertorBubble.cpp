/*
 * Switches a sign between an icon and a counter according to two numbers its owner supplies.
 * CheckPosition works the state out afresh on each call and then reports what is visible. Scene
 * references left empty are skipped.
 */
#include "stacking/ConvertorBubble.h"

#include <cstdio>
#include <cstring>

#include "engine/core/Object.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"

GS_REGISTER_TYPE(game::ConvertorBubble)

namespace game {

void ConvertorBubble::Describe(engine::TypeBuilder<ConvertorBubble>& t) {
    t.Field("IconSmall", &ConvertorBubble::IconSmall)
        .Field("IconLarge", &ConvertorBubble::IconLarge)
        .Field("Text", &ConvertorBubble::Text)
        .Field("ToolTipCount", &ConvertorBubble::ToolTipCount)
        .Field("ToolTipIcon", &ConvertorBubble::ToolTipIcon);
}

void ConvertorBubble::SetIcon(const std::shared_ptr<engine::Sprite>& sprite) {
    if (engine::SpriteRenderer* small = IconSmall.Get()) small->sprite = sprite;
    if (engine::SpriteRenderer* large = IconLarge.Get()) large->sprite = sprite;
}

namespace {
void Show(const engine::Ref<engine::Object>& part, bool shown) {
    if (engine::Object* o = part.Get()) o->SetActive(shown);
}
bool Shown(const engine::Ref<engine::Object>& part) {
    const engine::Object* o = part.Get();
    return o && o->ActiveSelf();
}
} // namespace

bool ConvertorBubble::CheckPosition(bool noCounter) {
    if (Current.Get() <= 0) {
        Show(ToolTipCount, false);
        Show(ToolTipIcon, true);
    } else {
        Show(ToolTipIcon, false);
        // With Current 3 and MaxCount 4 the text reads "3/4"; with 5 and 4 both parts end up
        // hidden and the answer is false.
        if (MaxCount.Get() >= Current.Get()) {
            if (engine::WorldText* text = Text.Get()) {
                // Short enough for the string's own buffer: no allocation.
                char buffer[24];
                // Two ints of at most 11 characters, the slash and the terminator make 24, so no
                // pair is cut off.
                std::snprintf(buffer, sizeof buffer, "%d/%d", Current.Get(), MaxCount.Get());
                if (text->text != buffer) text->text = buffer;
            }
            // The text is refreshed even when noCounter hides it.
            Show(ToolTipCount, !noCounter);
        } else {
            Show(ToolTipCount, false);
        }
    }
    // Asks the objects, not the branch taken, so a part without an object counts as hidden.
    return Shown(ToolTipCount) || Shown(ToolTipIcon);
}

} // namespace game
