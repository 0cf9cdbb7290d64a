#pragma once

#include "reactive/AViewModel.h"
#include "reactive/Signals.h"

namespace game {

// Shows its own object while the value differs from `invert`.
class VMActive : public AViewModel<bool> {
public:
    bool invert = false;
    static void Describe(engine::TypeBuilder<VMActive>& t) {
        t.Base<AViewModel<bool>>().Field("invert", &VMActive::invert);
    }

protected:
    void OnValue(const bool& value) override { GetObject().SetActive(value != invert); }
};

// Shows its own object while the value meets `condition` by `mode`.
class VMActiveFloat : public AViewModel<float> {
public:
    ComparsionMode mode = ComparsionMode::Exact;
    float condition = 0.0f;
    static void Describe(engine::TypeBuilder<VMActiveFloat>& t) {
        t.Base<AViewModel<float>>().Field("mode", &VMActiveFloat::mode).Field("condition", &VMActiveFloat::condition);
    }

protected:
    void OnValue(const float& value) override { GetObject().SetActive(Compare(mode, value, condition)); }
};

class VMActiveInt : public AViewModel<int> {
public:
    ComparsionMode mode = ComparsionMode::Exact;
    int condition = 0;
    static void Describe(engine::TypeBuilder<VMActiveInt>& t) {
        t.Base<AViewModel<int>>().Field("mode", &VMActiveInt::mode).Field("condition", &VMActiveInt::condition);
    }

protected:
    void OnValue(const int& value) override { GetObject().SetActive(Compare(mode, value, condition)); }
};

// Replaces its child by a copy of the template in the value (none for an empty value).
class VMPrefab : public AViewModel<engine::Ref<engine::Object>> {
public:
    static void Describe(engine::TypeBuilder<VMPrefab>& t) { t.Base<AViewModel<engine::Ref<engine::Object>>>(); }

protected:
    void OnValue(const engine::Ref<engine::Object>& value) override;

private:
    engine::Ref<engine::Object> _child;
};

} // namespace game
