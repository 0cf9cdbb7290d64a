#pragma once

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/World.h"

namespace game {

// One shared pool per object template. Spawn reuses the most recently returned instance; the
// pool never shrinks. The holder and every instance survive scene loads.
template <class T>
class PrefabPool {
public:
    // The pool of this template, made on first use. The template must not be a scene object.
    static PrefabPool& Instance(T& prefab) {
        if (!prefab.GetObject().IsTemplate()) throw std::invalid_argument("Couldn't use scene object as poolable prefab");
        auto& pools = Pools();
        const engine::Handle key = prefab.GetHandle();
        auto it = pools.find(key);
        if (it == pools.end() || !it->second->_holder) {
            auto pool = std::unique_ptr<PrefabPool>(new PrefabPool(prefab));
            it = pools.insert_or_assign(key, std::move(pool)).first;
        }
        return *it->second;
    }

    T& Spawn() {
        while (!_pool.empty()) {
            engine::Ref<T> ref = _pool.back();
            _pool.pop_back();
            if (T* item = ref.Get()) {
                item->GetObject().SetActive(true);
                return *item;
            }
        }
        engine::Object& copy = engine::World::Current().Instantiate(_prototype->GetObject(), _holder.Get());
        // Room for every instance made to come back, so returning one never allocates.
        if (_pool.capacity() < ++_made) _pool.reserve(std::max(_made, 2 * _pool.capacity()));
        T* item = copy.GetComponent<T>();
        if (!item) throw std::logic_error("pooled template lost its component: " + copy.Name());
        return *item;
    }

    void Remove(T* item) {
        if (!item) return;
        if (item->GetObject().Parent() != _holder.Get()) throw std::logic_error("Couldn't remove reparented objects");
        // Returned twice, an item would be handed out twice: two users of one object.
        if (std::any_of(_pool.begin(), _pool.end(),
                        [item](const engine::Ref<T>& idle) { return idle.Get() == item; }))
            return;
        item->GetObject().SetActive(false);
        _pool.emplace_back(item);
    }

    engine::Object* Holder() const { return _holder.Get(); }
    size_t IdleCount() const { return _pool.size(); }

    // Forgets every pool (tests; a new World has none of the old holders).
    static void ClearAll() { Pools().clear(); }

private:
    explicit PrefabPool(T& prefab) : _prototype(&prefab) {
        engine::World& world = engine::World::Current();
        engine::Object& holder = world.CreateObject("PrefabPool<" + prefab.GetObject().Name() + ">");
        world.DontDestroyOnLoad(holder);
        _holder = &holder;
    }

    static std::unordered_map<engine::Handle, std::unique_ptr<PrefabPool>>& Pools() {
        static std::unordered_map<engine::Handle, std::unique_ptr<PrefabPool>> pools;
        return pools;
    }

    engine::Ref<T> _prototype;
    std::vector<engine::Ref<T>> _pool;
    size_t _made = 0;
    engine::Ref<engine::Object> _holder;
};

} // namespace game
