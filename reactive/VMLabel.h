#pragma once

#include <string>

#include "engine/render/Color.h"
#include "engine/render/WorldText.h"
#include "engine/ui/Text.h"
#include "reactive/AViewModel.h"

namespace game {

// Shows the value in its object's text: `mask` with every "{0}" replaced by the value. The text is a
// UI text or, on an object in the world (a zone's price), a world text.
class VMLabel : public AViewModel<std::string, engine::Text> {
public:
    std::string mask = "{0}";
    static void Describe(engine::TypeBuilder<VMLabel>& t);

    // `mask` with every "{0}" replaced by `value`.
    static std::string Format(const std::string& mask, const std::string& value);
    // The same into `out`, keeping its buffer.
    static void FormatInto(std::string& out, const std::string& mask, const std::string& value);

protected:
    void OnValue(const std::string& value) override;
};

// Colours its object's text.
class VMLabelColor : public AViewModel<engine::Color, engine::Text> {
public:
    static void Describe(engine::TypeBuilder<VMLabelColor>& t);

protected:
    void OnValue(const engine::Color& value) override;
};

} // namespace game
