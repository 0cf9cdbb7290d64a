#pragma once

#include <type_traits>

#include "engine/core/Handle.h"

namespace game {

// A slot for at most one service. Attach replaces silently; Detach only empties the slot when
// the detaching service is the attached one. A service that is an engine object reads as absent
// once destroyed, even if it never detached.
template <class TService>
class ServiceContainer {
public:
    TService* Instance() const {
        if (_guarded && !engine::detail::Lookup(_handle)) return nullptr;
        return _instance;
    }

    void Attach(TService* service) {
        _instance = service;
        _guarded = false;
        _handle = {};
        if constexpr (std::is_polymorphic_v<TService>) {
            if (auto* h = dynamic_cast<const engine::Handled*>(service)) {
                _guarded = true;
                _handle = h->GetHandle();
            }
        }
    }

    void Detach(TService* service) {
        if (service && service == Instance()) Attach(nullptr);
    }

private:
    TService* _instance = nullptr;
    engine::Handle _handle;
    bool _guarded = false;
};

} // namespace game
