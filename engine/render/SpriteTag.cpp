/*
 * Reads an inline sprite tag at the start of a text and finds the sprite it names. The parser
 * moves one index forward over the tag and gives up at the first mismatch.
 */
#include "engine/render/SpriteTag.h"

#include <string>

#include "engine/core/Resources.h"

namespace engine {

namespace {
bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}
} // namespace

// On success `name` points into `s`, so it lives no longer than that text. On failure `name` may
// already have been overwritten; `length` has not.
bool ParseSpriteTag(std::string_view s, std::string_view& name, size_t& length) {
    constexpr std::string_view kOpen = "<sprite";
    if (s.size() < kOpen.size() || s.substr(0, kOpen.size()) != kOpen) return false;
    size_t i = kOpen.size();
    auto skip = [&] {
        while (i < s.size() && IsSpace(s[i]))
            ++i;
    };
    if (i >= s.size() || !IsSpace(s[i])) return false;
    skip();
    if (s.substr(i, 4) != "name") return false;
    i += 4;
    skip();
    if (i >= s.size() || s[i] != '=') return false;
    ++i;
    skip();
    if (i >= s.size()) return false;
    // A quoted name may hold spaces and '>'; an unquoted one ends at either.
    if (s[i] == '"' || s[i] == '\'') {
        const char q = s[i++];
        const size_t close = s.find(q, i);
        if (close == std::string_view::npos) return false;
        name = s.substr(i, close - i);
        i = close + 1;
    } else {
        const size_t start = i;
        while (i < s.size() && s[i] != '>' && !IsSpace(s[i]))
            ++i;
        name = s.substr(start, i - start);
    }
    skip();
    if (i >= s.size() || s[i] != '>' || name.empty()) return false;
    // For `<sprite name=X>` the '>' is at index 14, so the length is 15.
    length = i + 1;
    return true;
}

std::shared_ptr<Sprite> FindTagSprite(std::string_view name) {
    if (auto sprite = Resources::Load<Sprite>(name)) return sprite;
    static std::string path; // reused: texts are looked up every frame
    path.assign("Sprites/");
    path.append(name);
    return Resources::Load<Sprite>(path);
}

} // namespace engine
