#pragma once

// Test scenes kept as data beside their tests, and their objects found by path.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"

namespace game::testing {

// The text of `name` in the folder of `sourceFile` (pass __FILE__); empty when it is missing.
inline std::string ReadBeside(const char* sourceFile, const char* name) {
    std::ifstream in(std::filesystem::path(sourceFile).parent_path() / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The T on the object at `path` ("Root" or "Root/Child/..."), or null.
template <class T>
T* FindInScene(engine::Scene& scene, const std::string& path) {
    for (engine::Object* root : scene.RootObjects()) {
        const std::string name = root->Name();
        if (path == name) return root->GetComponent<T>();
        if (path.rfind(name + "/", 0) == 0) {
            engine::Transform* t = root->GetTransform().Find(path.substr(name.size() + 1));
            return t ? t->GetObject().GetComponent<T>() : nullptr;
        }
    }
    return nullptr;
}

} // namespace game::testing
