/*
 * Picks a message from the preferences' save status on each update and draws it in the GUI pass.
 * The two steps share _shown, which points at one of the strings instead of copying it, so
 * comparing addresses tells which message is up. _once only moves forward, so the one-time notice
 * cannot come back.
 */
#include "services/ServiceSaveNotice.h"

#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Gui.h"

GS_REGISTER_TYPE(game::ServiceSaveNotice)

namespace game {

const std::string ServiceSaveNotice::_none;

ServiceSaveNotice::ServiceSaveNotice() {
    EnableTicks(engine::Tick::Update | engine::Tick::Gui);
}

void ServiceSaveNotice::Describe(engine::TypeBuilder<ServiceSaveNotice>& t) {
    t.Base<ModelBehaviour>()
        .Field("position", &ServiceSaveNotice::position)
        .Field("failingText", &ServiceSaveNotice::failingText)
        .Field("unavailableText", &ServiceSaveNotice::unavailableText)
        .Field("unavailableSeconds", &ServiceSaveNotice::unavailableSeconds)
        .Field("fontSize", &ServiceSaveNotice::fontSize);
}

void ServiceSaveNotice::OnUpdate() {
    const engine::Prefs::SaveStatus status = engine::Prefs::Get().Status();
    const double now = engine::Time::Get().UnscaledTime();
    if (status == engine::Prefs::SaveStatus::Unavailable && _once == Once::Pending) {
        _once = Once::Showing;
        _shownAt = now;
    }
    // Shown at 10.0 s with a 6 s limit, the notice ends at 16.0 s, or earlier if the status
    // changes. A limit of 0 ends it in the same update, before it is drawn.
    if (_once == Once::Showing &&
        (status != engine::Prefs::SaveStatus::Unavailable || now - _shownAt >= double(unavailableSeconds)))
        _once = Once::Over;
    if (status == engine::Prefs::SaveStatus::Failing)
        _shown = &failingText;
    else if (_once == Once::Showing)
        _shown = &unavailableText;
    else
        _shown = &_none;
}

void ServiceSaveNotice::OnGui() {
    if (_shown->empty()) return;
    engine::gui::BoxStyle style;
    style.fontSize = fontSize;
    style.bold = true;
    style.background = engine::Color(0.62f, 0.11f, 0.09f, 0.9f);
    const engine::UiRect rect =
        engine::UiRect::FromPosSize({position.x, position.y}, {position.width, position.height});
    // A tap puts the one-time notice away; a failing save stays until it works again.
    if (engine::gui::Button(rect, *_shown, style) && _shown == &unavailableText) {
        // Both assignments matter: without the first, the next update would select the notice
        // again; without the second, Shown() would still return it until then.
        _once = Once::Over;
        _shown = &_none;
    }
}

} // namespace game
