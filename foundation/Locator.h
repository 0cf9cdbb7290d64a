#pragma once

#include <functional>
#include <vector>

#include "foundation/Filter.h"
#include "foundation/ServiceContainer.h"

namespace game {

// Process-wide storage per type: one service slot and one live collection, created on first use
// and kept for the life of the process (scene loads never clear them).
class Locator {
public:
    template <class TService>
    struct Storage {
        static ServiceContainer<TService>& Single() {
            static ServiceContainer<TService>& single = Make<ServiceContainer<TService>>();
            return single;
        }
        static ::game::Filter<TService>& Filter() {
            static ::game::Filter<TService>& filter = Make<::game::Filter<TService>>();
            return filter;
        }
    };

    template <class TService>
    static ServiceContainer<TService>& Single() {
        return Storage<TService>::Single();
    }
    template <class TService>
    static ::game::Filter<TService>& Filter() {
        return Storage<TService>::Filter();
    }
    // The attached service, or null while none is attached.
    template <class TService>
    static TService* Resolve() {
        return Single<TService>().Instance();
    }

    // Empties every slot and filter ever used (tests start each case from a clean registry).
    static void ResetAllForTests() {
        for (auto& reset : Resets()) reset();
    }

private:
    template <class T>
    static T& Make() {
        static T storage;
        Resets().push_back([] { storage = T{}; });
        return storage;
    }
    static std::vector<std::function<void()>>& Resets() {
        static std::vector<std::function<void()>> resets;
        return resets;
    }
};

} // namespace game
