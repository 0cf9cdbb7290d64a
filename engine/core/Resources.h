#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

template <class T>
class TypeBuilder; // engine/reflect/Reflect.h: a described asset's static Describe fills one

// Base of data assets (definitions, databases, the global-services list).
class Asset {
public:
    virtual ~Asset() = default;
    std::string name;
};

// Built-in resources by path. Loaders (scene and asset files) register what they read here.
class Resources {
public:
    static void Add(std::string path, std::shared_ptr<Asset> asset);
    static void Remove(std::string_view path);
    static void Clear();
    // The asset at `path` if it is a T, else null.
    template <class T>
    static std::shared_ptr<T> Load(std::string_view path) {
        return std::dynamic_pointer_cast<T>(Find(path));
    }

private:
    static std::shared_ptr<Asset> Find(std::string_view path);
    static std::map<std::string, std::shared_ptr<Asset>, std::less<>>& Map();
};

} // namespace engine
