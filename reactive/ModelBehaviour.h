#pragma once

#include <string_view>

#include "engine/core/Component.h"
#include "engine/reflect/Reflect.h"
#include "reactive/ObservableChannel.h"
#include "reactive/ObservableData.h"

namespace game {

// Base of every model: exposes the members its Describe lists (observables, channels, handler
// methods) by name to the view models and signal emitters placed below it. Lookups of a name
// that is absent, or of another type, answer empty.
class ModelBehaviour : public engine::Component {
public:
    template <class T>
    ObservableData<T>* GetObservableData(std::string_view key) {
        void* self = Self();
        return self ? engine::FindMember<ObservableData<T>>(*Info(), self, key) : nullptr;
    }
    ObservableChannel* GetObservableChannel(std::string_view key) {
        void* self = Self();
        return self ? engine::FindMember<ObservableChannel>(*Info(), self, key) : nullptr;
    }
    // A callback of the handler method named `key` taking exactly one T; empty if there is none.
    template <class T>
    engine::Delegate<void(T)> GetAction(std::string_view key) {
        void* self = Self();
        return self ? engine::FindMethod<T>(*Info(), self, key) : engine::Delegate<void(T)>{};
    }

    static void Describe(engine::TypeBuilder<ModelBehaviour>&) {}

private:
    const engine::TypeInfo* Info() const { return engine::TypeRegistry::Find(typeid(*this)); }
    void* Self() {
        const engine::TypeInfo* info = Info();
        return info && info->fromComponent ? info->fromComponent(this) : nullptr;
    }
};

// The nearest model on `component`'s object or its ancestors, also on inactive ones.
inline ModelBehaviour* FindModel(const engine::Component& component) {
    return component.GetComponentInParent<ModelBehaviour>(true);
}

} // namespace game
