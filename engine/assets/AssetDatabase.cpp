/*
 * Turns JSON text into template object trees, data assets and scene objects. Text is parsed under
 * a depth limit, then a ReadContext carries the error location, the loader callbacks and the
 * references still waiting for a target. Object files go through a TreeBuilder, which builds in
 * the World's template store and notes the path and id of objects as it goes; references are
 * resolved only after the last object exists. Nested templates and assets re-enter the database
 * through the callbacks, so one load can trigger others. Caching, or the move into a scene, comes
 * last, which keeps a failed load out of both.
 */
#include "engine/assets/AssetDatabase.h"

#include <algorithm>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/core/Layers.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/platform/Storage.h"

namespace engine {

namespace {

using nlohmann::json;
// Bounds two separate counts: JSON nesting in Parse, and object nesting in TreeBuilder, which
// starts again from 0 at each root.
constexpr int kMaxDepth = 64;

json Parse(const std::string& file, std::string_view text) {
    try {
        // A callback that returns false only makes the parser drop the value silently, so this
        // flag is what turns excess depth into an error. Once set, it stays set and the rest of
        // the text is dropped as well.
        bool tooDeep = false;
        json j = json::parse(
            text,
            [&tooDeep](int depth, json::parse_event_t, json&) {
                if (depth > kMaxDepth) tooDeep = true;
                return !tooDeep;
            },
            true);
        if (tooDeep) throw LoadError(file + ": the data nests deeper than " + std::to_string(kMaxDepth) + " levels");
        return j;
    } catch (const json::exception& e) {
        // Library exceptions are translated here so that callers see a LoadError naming the file.
        throw LoadError(file + ": malformed JSON: " + e.what());
    }
}

// A component in an object's list and a data asset file are both written {"ClassName": {fields}}:
// the class is the only key, so a field may have any name, "type" included.
struct ClassEntry {
    std::string className;
    // Points into the parsed document, which must outlive this entry.
    const json* fields = nullptr;
};

// Expects exactly one key and returns it with a pointer to its value; `what` only words the error
// messages. The code after each check relies on Fail not returning.
ClassEntry ReadClassEntry(const json& entry, ReadContext& ctx, const char* what) {
    const std::string form = std::string(" is written {\"ClassName\": {fields}}");
    if (!entry.is_object() || entry.empty())
        ctx.Fail(std::string(what) + form + ", got " + detail::JsonTypeName(entry));
    // With several keys, a text under "type" suggests the flat form, so the message shows the
    // rewrite: {"type": "Coin", "value": 5} is answered with {"Coin": {...}}. A lone {"type":
    // "Coin"} passes this test as a class called "type" and fails below, because its fields are a
    // text.
    if (entry.size() > 1) {
        if (auto t = entry.find("type"); t != entry.end() && t->is_string())
            ctx.Fail(std::string(what) + form + ": write {\"" + t->get<std::string>() +
                     "\": {...}} instead of {\"type\": \"" + t->get<std::string>() + "\", ...}");
        std::string keys;
        for (auto it = entry.begin(); it != entry.end(); ++it)
            keys += (keys.empty() ? "'" : ", '") + it.key() + "'";
        ctx.Fail(std::string(what) + form + " with one class name, got the keys " + keys);
    }
    ClassEntry out{entry.begin().key(), &entry.begin().value()};
    if (!out.fields->is_object())
        ctx.Fail("the fields of " + out.className + " must be an object {\"field\": value}, got " +
                 detail::JsonTypeName(*out.fields));
    return out;
}

// Builds object trees from JSON nodes into the template store, collecting paths and ids for
// references, which are resolved once everything exists.
class TreeBuilder {
public:
    TreeBuilder(ReadContext& ctx, World& world) : _ctx(ctx), _world(world) {}

    // Objects by slash-separated path from the root. Entries are added with emplace, so when two
    // objects share a path the first one registered keeps it.
    std::map<std::string, Object*> paths;
    // Holds only ids written in the file being built. Objects inside a template instance are
    // registered by path alone, so their ids from the template file can't be used here.
    std::map<std::string, Object*> ids;

    // A child object (or template instance) under `parent`, which is in the template store.
    Object& Build(const json& node, Object& parent, const std::string& path, int depth) {
        if (depth > kMaxDepth) _ctx.Fail("objects nest deeper than " + std::to_string(kMaxDepth) + " levels");
        if (!node.is_object()) _ctx.Fail("expected an object, got " + detail::JsonTypeName(node));
        for (auto it = node.begin(); it != node.end(); ++it)
            if (!IsNodeKey(it.key())) _ctx.Fail("unknown key '" + it.key() + "' in an object");
        std::string name = "Object";
        if (auto n = node.find("name"); n != node.end()) {
            if (!n->is_string()) _ctx.Fail("the object name must be a text");
            name = n->get<std::string>();
        }
        // From here on the object hangs under `parent`, so a later failure needs no cleanup at
        // this level: BuildRoot discards the whole tree.
        Object* object = nullptr;
        if (auto t = node.find("template"); t != node.end()) {
            if (!t->is_string()) _ctx.Fail("the template of an object must be a path");
            object = &_world.Instantiate(_ctx.LoadTemplate(t->get<std::string>()), &parent);
            // Without a "name" key the instance keeps the name its template gave it, not the
            // default "Object".
            if (node.contains("name")) object->SetName(name);
        } else {
            object = &_world.CreateObject(name, &parent);
        }
        return Fill(*object, node, path, depth);
    }

    // Builds one top-level object and cleans up after itself: if anything throws, the unfinished
    // root is discarded before the exception goes on, so callers only have to discard roots that
    // were returned to them.
    Object& BuildRoot(const json& node, const std::string& rootPath, int depth) {
        // Roots are built under nothing: make a template root, or a template instance at the root.
        if (node.is_object() && node.contains("template")) {
            if (!node["template"].is_string()) _ctx.Fail("the template of an object must be a path");
            // A temporary parent in the template store for Instantiate to build under. While the
            // instance hangs there, discarding the holder is enough to undo a failure.
            Object& holder = _world.CreateTemplate("~loading");
            Object* inst = nullptr;
            try {
                for (auto it = node.begin(); it != node.end(); ++it)
                    if (!IsNodeKey(it.key())) _ctx.Fail("unknown key '" + it.key() + "' in an object");
                Object& tpl = _ctx.LoadTemplate(node["template"].get<std::string>());
                inst = &_world.Instantiate(tpl, &holder);
                // The instance must be detached before the holder is discarded, or it would go
                // with it.
                inst->GetTransform().SetParent(nullptr, false);
                _world.DiscardTemplate(holder);
            } catch (...) {
                _world.DiscardTemplate(holder);
                throw;
            }
            if (auto n = node.find("name"); n != node.end()) {
                if (!n->is_string()) {
                    // The instance no longer has a holder at this point, so each failure from here
                    // on has to discard it directly.
                    _world.DiscardTemplate(*inst);
                    _ctx.Fail("the object name must be a text");
                }
                inst->SetName(n->get<std::string>());
            }
            try {
                // In a template file the root path stays empty; in a scene it is the root's name.
                // A child "Mesh" of root "Coin" is therefore "Mesh" within the template and
                // "Coin/Mesh" within the scene.
                return Fill(*inst, node, rootPath.empty() && !_templateFile ? inst->Name() : rootPath, depth);
            } catch (...) {
                _world.DiscardTemplate(*inst);
                throw;
            }
        }
        std::string name = "Object";
        if (node.is_object())
            if (auto n = node.find("name"); n != node.end() && n->is_string()) name = n->get<std::string>();
        // A node that isn't an object also gets this far, under the default name; Fill then
        // reports it and the catch below removes the root.
        Object& root = _world.CreateTemplate(name);
        try {
            return Fill(root, node, _templateFile ? std::string() : name, depth);
        } catch (...) {
            _world.DiscardTemplate(root);
            throw;
        }
    }

    // Must be set before BuildRoot, which uses it to choose the root's path.
    void SetTemplateFile(bool isTemplate) { _templateFile = isTemplate; }

    // Runs once after the last root is built, so a reference may point forward in the file or, in
    // a scene, into another root. An id takes precedence over a path. The first missing target
    // throws, with earlier ones already assigned, so the caller must then discard the roots.
    void ResolveReferences() {
        for (auto& p : _ctx.pending) {
            Object* target = nullptr;
            if (!p.id.empty()) {
                auto it = ids.find(p.id);
                if (it == ids.end()) throw LoadError(p.where + ": unresolved reference to id '" + p.id + "'");
                target = it->second;
            } else {
                auto it = paths.find(p.path);
                if (it == paths.end()) throw LoadError(p.where + ": unresolved reference to '" + p.path + "'");
                target = it->second;
            }
            p.assign(target);
        }
        // Emptied only after complete success; each entry has been used and must not be assigned
        // again.
        _ctx.pending.clear();
    }

private:
    static bool IsNodeKey(const std::string& k) {
        static const char* keys[] = {"name", "id", "active", "layer", "position", "rotation", "scale",
                                     "components", "children", "template", "overrides"};
        return std::any_of(std::begin(keys), std::end(keys), [&](const char* s) { return k == s; });
    }

    // Applies a node to an object that already exists, fresh or instantiated. The order counts:
    // the object is registered before anything below it, template content is changed by overrides
    // next, and the node's own components and children are added last.
    Object& Fill(Object& object, const json& node, const std::string& path, int depth) {
        // Prefixes errors raised during this call with the object. A template root has an empty
        // path, so its name stands in.
        ReadContext::Scope scope(_ctx, "object '" + (path.empty() ? object.Name() : path) + "'");
        if (!node.is_object()) _ctx.Fail("expected an object, got " + detail::JsonTypeName(node));
        for (auto it = node.begin(); it != node.end(); ++it)
            if (!IsNodeKey(it.key())) _ctx.Fail("unknown key '" + it.key() + "' in an object");
        Register(object, path);
        if (auto id = node.find("id"); id != node.end()) {
            if (!id->is_string()) _ctx.Fail("the id must be a text");
            // Unlike a repeated path, a repeated id is an error, since a reference to it would be
            // ambiguous.
            if (!ids.emplace(id->get<std::string>(), &object).second)
                _ctx.Fail("the id '" + id->get<std::string>() + "' is used twice");
        }
        ApplyPose(object, node);
        if (node.contains("template")) {
            // The template's own objects first, so that overrides and what the instance adds can
            // refer to them by path.
            RegisterInstance(object, path);
            if (auto o = node.find("overrides"); o != node.end()) ApplyOverrides(object, *o, path, depth);
        } else if (node.contains("overrides")) {
            _ctx.Fail("overrides belong to template instances");
        }
        AddOwn(object, node, path, depth);
        return object;
    }

    void Register(Object& object, const std::string& path) { paths.emplace(path, &object); }

    // The objects inside a template instance can be referred to by their paths below it.
    void RegisterInstance(Object& root, const std::string& path) {
        // Walks the tree with an explicit stack, each entry holding a transform and its path below
        // the instance root. For an instance at "Level/Coin", a "Glow" under "Mesh" has the
        // relative path "Mesh/Glow" and is stored as "Level/Coin/Mesh/Glow". The instance root is
        // left out because Fill has registered it.
        std::vector<std::pair<Transform*, std::string>> stack;
        for (Transform* c : root.GetTransform().Children()) stack.emplace_back(c, c->GetObject().Name());
        while (!stack.empty()) {
            auto [t, rel] = stack.back();
            stack.pop_back();
            paths.emplace(path.empty() ? rel : path + "/" + rel, &t->GetObject());
            for (Transform* c : t->Children()) stack.emplace_back(c, rel + "/" + c->GetObject().Name());
        }
    }

    // Touches only what the node mentions, so an instance or override without "scale", for
    // example, keeps the scale from its template. Shared by Fill and ApplyOverrides.
    void ApplyPose(Object& object, const json& node) {
        Transform& t = object.GetTransform();
        if (auto p = node.find("position"); p != node.end()) {
            ReadContext::Scope s(_ctx, "position");
            glm::vec3 v;
            FieldCodec<glm::vec3>::Read(v, *p, _ctx);
            t.SetLocalPosition(v);
        }
        if (auto r = node.find("rotation"); r != node.end()) {
            ReadContext::Scope s(_ctx, "rotation");
            glm::quat q;
            FieldCodec<glm::quat>::Read(q, *r, _ctx);
            t.SetLocalRotation(q);
        }
        if (auto sc = node.find("scale"); sc != node.end()) {
            ReadContext::Scope s(_ctx, "scale");
            glm::vec3 v;
            FieldCodec<glm::vec3>::Read(v, *sc, _ctx);
            t.SetLocalScale(v);
        }
        if (auto a = node.find("active"); a != node.end()) {
            if (!a->is_boolean()) _ctx.Fail("active must be true or false");
            object.SetActive(a->get<bool>());
        }
        if (auto l = node.find("layer"); l != node.end()) {
            // Stays -1 unless a number or name supplies a layer, so values of other types, 3.5
            // included, fail the range check below. An unsigned 40 becomes -1 here, before any
            // conversion to a signed type; a negative number passes through and is refused by the
            // same check.
            int64_t layer = -1;
            if (l->is_number_integer())
                layer = l->is_number_unsigned() && l->get<uint64_t>() > 31 ? -1 : l->get<int64_t>();
            else if (l->is_string()) layer = LayerFromName(l->get<std::string>());
            if (layer < 0 || layer > 31) _ctx.Fail("unknown layer " + l->dump());
            object.SetLayer(int(layer));
        }
    }

    void AddComponent(Object& object, const json& c) {
        const ClassEntry entry = ReadClassEntry(c, _ctx, "a component");
        ReadContext::Scope scope(_ctx, "component '" + entry.className + "'");
        const TypeInfo* info = TypeRegistry::Find(entry.className);
        // A class can be registered without being a component, as data assets are, so finding the
        // type is not enough: it must also have a component factory.
        if (!info || !info->makeComponent) _ctx.Fail("unknown component type '" + entry.className + "'");
        std::unique_ptr<Component> component = info->makeComponent();
        // Fields are read before the component is attached, so if reading throws, the unique_ptr
        // frees it and the object never holds a half-read component.
        ReadFields(*info, info->fromComponent(component.get()), *entry.fields, _ctx);
        // Only ownership moves; the component keeps its address, so pending references into its
        // fields stay valid.
        object.AddComponentRaw(std::move(component), info->cloneComponent);
    }

    // What an object or template instance adds of its own: components after those it has, then
    // children after its children.
    void AddOwn(Object& object, const json& node, const std::string& path, int depth) {
        if (auto cs = node.find("components"); cs != node.end()) {
            if (!cs->is_array()) _ctx.Fail("components must be a list");
            for (const json& c : *cs)
                AddComponent(object, c);
        }
        if (auto ch = node.find("children"); ch != node.end()) BuildChildren(*ch, object, path, depth);
    }

    void BuildChildren(const json& list, Object& parent, const std::string& parentPath, int depth) {
        if (!list.is_array()) _ctx.Fail("children must be a list");
        for (const json& c : list) {
            // The path is needed before the child exists, so the name is read from the node here.
            // A missing or unusable name counts as "Object"; Build does the real checking.
            const std::string childName = c.is_object() && c.contains("name") && c["name"].is_string()
                                              ? c["name"].get<std::string>()
                                              : std::string("Object");
            Build(c, parent, parentPath.empty() ? childName : parentPath + "/" + childName, depth + 1);
        }
    }

    // Overrides change what the template made (pose, fields of its components) and may add
    // children below any of its objects.
    void ApplyOverrides(Object& root, const json& overrides, const std::string& path, int depth) {
        if (!overrides.is_object()) _ctx.Fail("overrides must map object paths to changes");
        // The JSON library keeps object keys sorted, so overrides are applied in key order and not
        // in the order they were written.
        for (auto it = overrides.begin(); it != overrides.end(); ++it) {
            // An empty key means the instance root itself; other keys are looked up relative to
            // it.
            Object* target = it.key().empty() ? &root : FindBelow(root, it.key());
            ReadContext::Scope scope(_ctx, "override '" + it.key() + "'");
            if (!target) _ctx.Fail("no object '" + it.key() + "' in the template");
            const json& change = it.value();
            if (!change.is_object()) _ctx.Fail("an override must be an object");
            for (auto k = change.begin(); k != change.end(); ++k)
                if (k.key() != "active" && k.key() != "position" && k.key() != "rotation" &&
                    k.key() != "scale" && k.key() != "layer" && k.key() != "components" &&
                    k.key() != "children")
                    _ctx.Fail("unknown key '" + k.key() + "' in an override");
            ApplyPose(*target, change);
            if (auto cs = change.find("components"); cs != change.end()) {
                if (!cs->is_object())
                    _ctx.Fail("override components map class names to fields, {\"ClassName\": {fields}}; "
                              "components an instance adds go in its own \"components\" list");
                for (auto ci = cs->begin(); ci != cs->end(); ++ci) {
                    ReadContext::Scope cscope(_ctx, "component '" + ci.key() + "'");
                    const TypeInfo* info = TypeRegistry::Find(ci.key());
                    if (!info) _ctx.Fail("unknown component type '" + ci.key() + "'");
                    Component* found = nullptr;
                    // Takes the first component whose class is the named one or derives from it,
                    // so a base class name works too. With two matching components, only the first
                    // can be overridden.
                    for (const auto& comp : target->Components())
                        if (const TypeInfo* ti = TypeRegistry::Find(typeid(*comp)); ti && ti->IsA(*info)) {
                            found = comp.get();
                            break;
                        }
                    if (!found) _ctx.Fail("the object has no " + ci.key() + " to override");
                    // Fields are read as the named class, even if the component found is of a
                    // derived one, so its pointer is converted through the same TypeInfo. Fields
                    // not mentioned keep the template's values.
                    ReadFields(*info, info->fromComponent(found), ci.value(), _ctx);
                }
            }
            if (auto ch = change.find("children"); ch != change.end())
                BuildChildren(*ch, *target,
                              it.key().empty() ? path : (path.empty() ? it.key() : path + "/" + it.key()),
                              depth);
        }
    }

    static Object* FindBelow(Object& root, const std::string& path) {
        Transform* t = root.GetTransform().Find(path);
        return t ? &t->GetObject() : nullptr;
    }

    static int LayerFromName(const std::string& name) { return Layers::NameToLayer(name); }

private:
    ReadContext& _ctx;
    World& _world;
    bool _templateFile = false;
};

} // namespace

AssetDatabase& AssetDatabase::Get() {
    static AssetDatabase db;
    // A function-local static runs its initialiser once, so later calls don't undo a root chosen
    // through SetRoot.
    static bool init = [] {
        db._root = GS_ASSET_DIR;
        return true;
    }();
    (void)init;
    return db;
}

// Appends the extension to the text instead of replacing one, so dots in a name survive:
// "Level1.5" becomes "Level1.5.json".
std::filesystem::path AssetDatabase::FileOf(std::string_view path) const {
    return _root / (std::string(path) + ".json");
}

bool AssetDatabase::Exists(std::string_view path) const {
    return Storage::CanRead(FileOf(path).string());
}

std::string AssetDatabase::ReadFile(std::string_view path) const {
    // Resource paths stay inside the asset root.
    const std::string p(path);
    // A leading slash is refused because joining an absolute path would replace the root. The ".."
    // test looks at the plain text, so a name such as "a..b" is refused as well.
    if (p.empty() || p.find("..") != std::string::npos || p.front() == '/' || p.find('\\') != std::string::npos)
        throw LoadError("'" + p + "': not a resource path inside the asset folder");
    const auto file = FileOf(path);
    std::string why;
    std::optional<std::string> text = Storage::ReadFile(file.string(), &why);
    if (!text) throw LoadError(file.string() + ": no such file, or it cannot be read (" + why + ")");
    return std::move(*text);
}

Object& AssetDatabase::LoadTemplate(std::string_view path) {
    // A cached entry counts only while its object is alive; a Ref that has gone empty leads to a
    // fresh load that replaces it.
    if (auto it = _templates.find(path); it != _templates.end() && it->second) return *it->second;
    return LoadTemplateText(path, ReadFile(path));
}

// Builds from the text without consulting the cache, then stores the result under `path`. May be
// re-entered through the context's callbacks when the template uses others.
Object& AssetDatabase::LoadTemplateText(std::string_view path, std::string_view text) {
    const std::string key(path);
    // _loading holds the chain of templates now being read. If A uses B and B uses A, the second
    // request for A finds {A, B} and reports "A -> B -> A"; without this test the loads would
    // recurse without end.
    if (std::find(_loading.begin(), _loading.end(), key) != _loading.end()) {
        std::string chain;
        for (const auto& l : _loading) chain += l + " -> ";
        throw LoadError(FileOf(path).string() + ": the template includes itself: " + chain + key);
    }
    _loading.push_back(key);
    // Removes the key on return and on exceptions alike. Nested loads finish before this one, so
    // the last entry is this call's own.
    struct Pop {
        std::vector<std::string>& v;
        ~Pop() { v.pop_back(); }
    } pop{_loading};

    const std::string file = FileOf(path).string();
    const json j = Parse(file, text);
    World& world = World::Current();
    ReadContext ctx;
    ctx.file = file;
    ctx.loadTemplate = [this](const std::string& p) -> Object& { return LoadTemplate(p); };
    ctx.loadAsset = [this](const std::string& p) { return LoadAsset(p); };
    TreeBuilder builder(ctx, world);
    builder.SetTemplateFile(true);
    // Outside the try because BuildRoot discards its own root when it fails; the block below
    // covers only reference errors.
    Object& root = builder.BuildRoot(j, std::string(), 0);
    try {
        builder.ResolveReferences();
    } catch (...) {
        world.DiscardTemplate(root);
        throw;
    }
    // Stored last, so a template that failed to build or resolve is never found in the cache.
    _templates.insert_or_assign(key, Ref<Object>(&root));
    return root;
}

std::shared_ptr<Asset> AssetDatabase::LoadAsset(std::string_view path) {
    // An asset found in Resources is shared, not reread; only a miss goes to the file.
    if (auto a = Resources::Load<Asset>(path)) return a;
    return LoadAssetText(path, ReadFile(path));
}

std::shared_ptr<Asset> AssetDatabase::LoadAssetText(std::string_view path, std::string_view text) {
    // Registered only once fully read, so a failed asset doesn't appear in Resources.
    auto asset = BuildAsset(path, text);
    Resources::Add(std::string(path), asset);
    return asset;
}

std::shared_ptr<Asset> AssetDatabase::BuildAsset(std::string_view path, std::string_view text) {
    const std::string file = FileOf(path).string();
    const json j = Parse(file, text);
    ReadContext ctx;
    ctx.file = file;
    ctx.loadTemplate = [this](const std::string& p) -> Object& { return LoadTemplate(p); };
    ctx.loadAsset = [this](const std::string& p) { return LoadAsset(p); };
    const ClassEntry entry = ReadClassEntry(j, ctx, "a data asset");
    const TypeInfo* info = TypeRegistry::Find(entry.className);
    // The class must have an asset factory; a component class is rejected here.
    if (!info || !info->makeAsset) ctx.Fail("unknown asset type '" + entry.className + "'");
    std::shared_ptr<Asset> asset = info->makeAsset();
    asset->name = std::string(path);
    ReadContext::Scope scope(ctx, "asset '" + entry.className + "'");
    ReadFields(*info, asset.get(), *entry.fields, ctx);
    // Object references are resolved by a TreeBuilder, and an asset has none, so any left waiting
    // would never get a target.
    if (!ctx.pending.empty()) ctx.Fail("an asset can refer only to templates and assets, not to objects");
    return asset;
}

void AssetDatabase::LoadSceneInto(std::string_view path, Scene& scene) {
    // Passes the full file name, since LoadSceneText uses its first argument in messages as it
    // stands, while the template and asset versions take a resource path and call FileOf
    // themselves.
    LoadSceneText(FileOf(path).string(), ReadFile(path), scene);
}

void AssetDatabase::LoadSceneText(std::string_view fileName, std::string_view text, Scene& scene) {
    const std::string file(fileName);
    const json j = Parse(file, text);
    World& world = World::Current();
    ReadContext ctx;
    ctx.file = file;
    ctx.loadTemplate = [this](const std::string& p) -> Object& { return LoadTemplate(p); };
    ctx.loadAsset = [this](const std::string& p) { return LoadAsset(p); };
    if (!j.is_object()) ctx.Fail("a scene file must be an object with \"objects\"");
    // "name" is accepted but not read.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "objects" && it.key() != "name") ctx.Fail("unknown key '" + it.key() + "' in a scene");
    const auto objects = j.find("objects");
    if (objects == j.end() || !objects->is_array()) ctx.Fail("a scene needs an \"objects\" list");

    // One builder serves all roots, so their paths and ids share one namespace and references can
    // cross from one root to another.
    TreeBuilder builder(ctx, world);
    std::vector<Object*> roots;
    try {
        // A root is added to the list only after it is complete; one that fails has already been
        // discarded by BuildRoot, so the catch doesn't discard it twice.
        for (const json& node : *objects) roots.push_back(&builder.BuildRoot(node, std::string(), 0));
        builder.ResolveReferences();
    } catch (...) {
        for (Object* r : roots) world.DiscardTemplate(*r);
        throw;
    }
    // Objects enter the scene only after every root is built and every reference resolved, so a
    // bad last object can't leave the earlier ones behind in the scene.
    for (Object* r : roots) world.MoveTemplateToScene(*r, scene);
}

} // namespace engine
