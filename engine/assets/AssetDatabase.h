#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/reflect/Reflect.h"

namespace engine {

class Asset;
class Object;
class Scene;

// Reads the game's data files under the asset root. Resource paths are file paths relative to
// the root without ".json" ("templates/Coin", "Scenes/-BUILD-/Level1", "GlobalServices").
// Every load is all or nothing: a LoadError names the file, object path and field, and leaves
// no object behind.
class AssetDatabase {
public:
    static AssetDatabase& Get();

    void SetRoot(std::filesystem::path root) { _root = std::move(root); }
    const std::filesystem::path& Root() const { return _root; }
    std::filesystem::path FileOf(std::string_view path) const;
    bool Exists(std::string_view path) const;

    // A template, loaded once per World into its template store.
    Object& LoadTemplate(std::string_view path);
    // A data asset, loaded once and kept in Resources under its path.
    std::shared_ptr<Asset> LoadAsset(std::string_view path);
    template <class T>
    std::shared_ptr<T> LoadAsset(std::string_view path) {
        auto a = std::dynamic_pointer_cast<T>(LoadAsset(path));
        if (!a) throw LoadError(FileOf(path).string() + ": the asset is not a " + TypeRegistry::Get<T>().Name());
        return a;
    }
    // Creates the scene file's objects in `scene` and brings them to life.
    void LoadSceneInto(std::string_view path, Scene& scene);

    // The same from text (tests, fuzzing); `file` names the source in messages.
    Object& LoadTemplateText(std::string_view path, std::string_view text);
    std::shared_ptr<Asset> LoadAssetText(std::string_view path, std::string_view text);
    void LoadSceneText(std::string_view file, std::string_view text, Scene& scene);

    // Forgets cached templates (their World is gone).
    void ForgetTemplates() { _templates.clear(); }

private:
    std::string ReadFile(std::string_view path) const;
    std::shared_ptr<Asset> BuildAsset(std::string_view path, std::string_view text);

    std::filesystem::path _root;
    std::map<std::string, Ref<Object>, std::less<>> _templates;
    std::vector<std::string> _loading; // templates being read, to catch a template including itself
};

} // namespace engine
