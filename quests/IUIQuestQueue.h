/*
 * Declares what a quest window can show, as observables that a quest queue writes and a view
 * watches. The getters return references, so a caller sets a value through them and needs no
 * setters; Bounce is a channel and holds no value.
 */
#pragma once

#include <memory>
#include <string>

#include "engine/render/Sprite.h"
#include "reactive/ObservableChannel.h"
#include "reactive/ObservableData.h"

namespace game {

// The quest window's model.
class IUIQuestQueue {
public:
    virtual ~IUIQuestQueue() = default;
    virtual ObservableData<bool>& ProgressVisible() = 0;
    virtual ObservableData<std::string>& ProgressLabel() = 0;
    virtual ObservableData<float>& Progress() = 0;
    virtual ObservableData<std::string>& Title() = 0;
    virtual ObservableData<std::shared_ptr<engine::Sprite>>& Icon() = 0;
    virtual ObservableData<bool>& Visible() = 0;
    virtual ObservableData<bool>& ClaimVisible() = 0;
    virtual ObservableChannel& Bounce() = 0;
};

} // namespace game
