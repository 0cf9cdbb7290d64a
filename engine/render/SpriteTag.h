#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "engine/render/Sprite.h"

namespace engine {

// The inline-sprite tag of texts (UI texts and world texts): `<sprite name=X>` or
// `<sprite name="X">`. True when `s` starts with one; then `name` is X and `length` the tag's.
bool ParseSpriteTag(std::string_view s, std::string_view& name, size_t& length);

// The loaded sprite a tag names: the resource `name` itself, else "Sprites/" + name, the folder
// sprite assets live in. Null when neither is loaded. Main thread only; allocates nothing once
// the longest name has been seen.
std::shared_ptr<Sprite> FindTagSprite(std::string_view name);

} // namespace engine
