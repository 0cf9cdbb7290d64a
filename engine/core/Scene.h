#pragma once

#include <string>
#include <vector>

namespace engine {

class Object;
class Transform;

enum class SceneKind { Regular, Persistent, Templates };

// A set of root objects loaded together. The persistent scene survives every scene load; the
// template store holds object trees that are not part of any scene.
class Scene {
public:
    const std::string& Name() const { return _name; }
    // Blank for the persistent scene and the template store.
    const std::string& Path() const { return _path; }
    int BuildIndex() const { return _buildIndex; }
    SceneKind Kind() const { return _kind; }
    bool IsLoaded() const { return _loaded; }
    const std::vector<Transform*>& RootTransforms() const { return _roots; }
    std::vector<Transform*>& RootTransforms() { return _roots; }
    std::vector<Object*> RootObjects() const;

private:
    friend class World;
    std::string _name;
    std::string _path;
    int _buildIndex = -1;
    SceneKind _kind = SceneKind::Regular;
    bool _loaded = true;
    bool _unloading = false;
    std::vector<Transform*> _roots;
};

} // namespace engine
