#pragma once

#include <memory>

#include "engine/core/Enum.h"
#include "engine/core/Transient.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class FillMethod : uint8_t {
    None,       // the whole sprite
    Horizontal, // a bar growing from the left (origin 0) or the right (origin 1)
    Vertical,   // a bar growing from the bottom (origin 0) or the top (origin 1)
    Radial360   // a sweep around the centre starting at the bottom (0), right (1), top (2) or left (3)
};

// A sprite stretched over the element's rectangle, tinted by `color` (multiplied with the sprite's
// own colours). Without a sprite it is a plain rectangle of `color`.
class Image : public AGraphic {
public:
    std::shared_ptr<const Sprite> sprite;
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1.0f; // [Limits: 0..1]
    int fillOrigin = 0;
    bool fillClockwise = true; // Radial360
    // Keep the sprite's square proportions, centred in the rectangle.
    bool preserveAspect = false;

    void Populate(UiMesh& mesh, const UiRect& rect, float scale) const override;
    bool TakeContentChange() override;

    static void Describe(TypeBuilder<Image>& t);

private:
    struct Look {
        std::shared_ptr<const Sprite> sprite; // held, so a new sprite never takes an old one's address
        FillMethod fillMethod = FillMethod::None;
        float fillAmount = 0.0f;
        int fillOrigin = 0;
        bool fillClockwise = false;
        bool preserveAspect = false;
        bool operator==(const Look&) const = default;
    };
    Transient<Look> _built;
};

} // namespace engine

GS_ENUM_TRAITS(engine::FillMethod, None, Horizontal, Vertical, Radial360);
