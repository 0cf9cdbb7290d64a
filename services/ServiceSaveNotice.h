#pragma once

#include <string>

#include "reactive/ModelBehaviour.h"
#include "services/ServiceTinyFps.h"

namespace game {

// Tells the player when progress does not reach disk. While commits fail (a full disk) the
// `failingText` box stays on screen, and goes once a commit succeeds again. When the store
// could not be opened for writing at all (a read-only folder, a full disk at start) the
// `unavailableText` box shows once, for `unavailableSeconds` or until tapped.
class ServiceSaveNotice : public ModelBehaviour {
public:
    // Logical pixels, origin top left.
    ScreenRect position{40.0f, 272.0f, 640.0f, 70.0f};
    std::string failingText = "Saving failed: free some disk space";
    std::string unavailableText = "Progress cannot be saved on this device";
    // How long the one-time notice stays [seconds of real time]. [Limits: >= 0]
    float unavailableSeconds = 6.0f;
    float fontSize = 28.0f;

    ServiceSaveNotice();

    // The text on screen this frame, or empty.
    const std::string& Shown() const { return *_shown; }

    static void Describe(engine::TypeBuilder<ServiceSaveNotice>& t);

protected:
    void OnUpdate() override;
    void OnGui() override;

private:
    static const std::string _none;
    const std::string* _shown = &_none;
    // The one-time notice: not yet shown, showing (since _shownAt), or over.
    enum class Once { Pending, Showing, Over } _once = Once::Pending;
    double _shownAt = 0.0;
};

} // namespace game
