#pragma once

#include <string>
#include <type_traits>

#include "engine/core/Object.h"
#include "engine/core/Subscription.h"
#include "engine/core/Transient.h"
#include "reactive/ModelBehaviour.h"

namespace game {

// For view models that drive no component of their own.
struct NoComponent {};

namespace detail {
template <class TComponent>
TComponent* FindOwn(engine::Component& self) {
    if constexpr (std::is_same_v<TComponent, NoComponent>) return nullptr;
    else return self.GetComponent<TComponent>();
}
} // namespace detail

// Base of view models that show one observable of the model above them. Binds in its start
// step (the first value arrives at once), keeps the subscription while inactive, and unbinds
// when destroyed. A missing member leaves it unbound and silent.
template <class TData, class TComponent = NoComponent>
class AViewModel : public engine::Component {
public:
    std::string property;

    static void Describe(engine::TypeBuilder<AViewModel>& t) { t.Field("property", &AViewModel::property); }

protected:
    virtual void OnValue(const TData& value) = 0;

    void OnStart() override {
        if (ObservableData<TData>* data = Data()) data->Subscribe(Callback(), _subscription);
    }

    ModelBehaviour* Model() {
        if (!_model) _model = FindModel(*this);
        return _model.Get();
    }
    ObservableData<TData>* Data() {
        if (!_data)
            if (ModelBehaviour* m = Model()) _data = m->template GetObservableData<TData>(property);
        return _data;
    }
    TComponent* ComponentRef() {
        if (!_component) _component = detail::FindOwn<TComponent>(*this);
        return _component;
    }

private:
    void Deliver(const TData& value) { OnValue(value); }
    engine::Delegate<void(const TData&)> Callback() {
        return engine::Delegate<void(const TData&)>::template Bind<&AViewModel::Deliver>(this);
    }

    // Found on first use; a copy finds its own.
    engine::Transient<engine::Ref<ModelBehaviour>> _model;
    engine::Transient<ObservableData<TData>*> _data;
    engine::Transient<TComponent*> _component;
    engine::Subscription _subscription;
};

// Base of view models that react to a channel of the model: subscribes when created, no
// initial call, unsubscribes when destroyed.
template <class TComponent>
class AViewModel<ObservableChannel, TComponent> : public engine::Component {
public:
    std::string property;

    static void Describe(engine::TypeBuilder<AViewModel>& t) { t.Field("property", &AViewModel::property); }

protected:
    virtual void OnSignal() = 0;

    void OnCreate() override {
        if (ModelBehaviour* m = Model())
            if (ObservableChannel* channel = m->GetObservableChannel(property))
                channel->Subscribe(engine::Action::Bind<&AViewModel::Deliver>(this), _subscription);
    }
    ModelBehaviour* Model() {
        if (!_model) _model = FindModel(*this);
        return _model.Get();
    }
    TComponent* ComponentRef() {
        if (!_component) _component = detail::FindOwn<TComponent>(*this);
        return _component;
    }

private:
    void Deliver() { OnSignal(); }

    engine::Transient<engine::Ref<ModelBehaviour>> _model;
    engine::Transient<TComponent*> _component;
    engine::Subscription _subscription;
};

// Base of components that send a signal into the model's method named `method`. The lookup is
// repeated at each Emit until the method is found.
template <class TPayload, class TComponent = NoComponent>
class ASignalEmitter : public engine::Component {
public:
    std::string method;

    static void Describe(engine::TypeBuilder<ASignalEmitter>& t) { t.Field("method", &ASignalEmitter::method); }

    void Emit(const TPayload& payload) {
        if (!_listener) {
            if (!_model) _model = FindModel(*this);
            if (ModelBehaviour* m = _model.Get()) _listener = m->template GetAction<TPayload>(method);
        }
        if (_listener && _model) _listener(payload);
    }

protected:
    TComponent* ComponentRef() {
        if (!_component) _component = detail::FindOwn<TComponent>(*this);
        return _component;
    }

private:
    engine::Transient<engine::Ref<ModelBehaviour>> _model;
    engine::Transient<engine::Delegate<void(TPayload)>> _listener;
    engine::Transient<TComponent*> _component;
};

} // namespace game
