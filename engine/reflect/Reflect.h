#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Delegate.h"
#include "engine/reflect/ReadContext.h"

namespace engine {

class Asset;
class CloneMap;
class Component;
class Handled;
class Object;

// A data file that does not fit its types: the message names the file, object path and field.
class LoadError : public std::runtime_error {
public:
    explicit LoadError(const std::string& what) : std::runtime_error(what) {}
};

// One editor field of a type: how to read it from JSON, write it back, and re-point the
// references it holds after a template was copied.
struct FieldInfo {
    std::string name;
    std::string kind;
    std::function<void(void* object, const nlohmann::json& value, ReadContext& ctx)> read;
    std::function<nlohmann::json(const void* object)> write;
    std::function<void(void* object, const CloneMap& map)> remap; // empty unless it holds references
    // The numbers the field's meaning allows; checked on read beside the type's own range.
    std::optional<ValueRange> range;
};

// A member a model exposes by name: an observable or channel (a field), a property (a getter
// returning another object's observable), or a one-argument handler method.
struct MemberInfo {
    enum class Kind { Value, Property, Method };
    std::string name;
    Kind kind = Kind::Value;
    std::type_index type = typeid(void); // the member's type, or the method's argument type
    std::function<void*(void* object)> get;                           // Value and Property
    // Further types the member can be seen as (a balance seen as its integer observable).
    std::vector<std::pair<std::type_index, std::function<void*(void* member)>>> views;
    std::function<void(void* object, void* outDelegate)> bindMethod; // Method: fills a Delegate<void(A)>
};

class TypeInfo {
public:
    const std::string& Name() const { return _name; }
    std::type_index Type() const { return _type; }
    const TypeInfo* Base() const { return _base; }
    const std::vector<FieldInfo>& Fields() const { return _fields; }
    const std::vector<MemberInfo>& Members() const { return _members; }
    const FieldInfo* FindField(std::string_view name) const;
    const MemberInfo* FindMember(std::string_view name) const;
    bool IsA(const TypeInfo& other) const;

    // Components and assets registered by name can be created from data.
    std::function<std::unique_ptr<Component>()> makeComponent;
    std::unique_ptr<Component> (*cloneComponent)(const Component&) = nullptr;
    std::function<std::shared_ptr<Asset>()> makeAsset;
    // The object viewed as this type (for components: from a Component*).
    std::function<void*(Component*)> fromComponent;

private:
    template <class T>
    friend class TypeBuilder;
    friend class TypeRegistry;
    std::string _name;
    std::type_index _type = typeid(void);
    const TypeInfo* _base = nullptr;
    std::vector<FieldInfo> _fields;
    std::vector<MemberInfo> _members;
};

// The process-wide table of described types.
class TypeRegistry {
public:
    // Describes T on first use (base first) and returns its entry.
    template <class T>
    static const TypeInfo& Get();
    // Makes T creatable from data under its unqualified class name.
    template <class T>
    static bool Register(std::string_view qualifiedName);

    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Find(std::type_index type);
    // Every type registered by name, in the order of their names.
    static std::vector<const TypeInfo*> Registered();
    // The registered name of an object's dynamic type, or empty.
    static std::string NameOf(std::type_index type);
    // Every type described so far (those registered by name and the records their fields hold).
    static std::vector<const TypeInfo*> All();

private:
    static std::map<std::type_index, std::unique_ptr<TypeInfo>>& ByType();
    static std::map<std::string, TypeInfo*, std::less<>>& ByName();
};

// Looks up an exposed member of `object` (whose dynamic type is `info`) by name. Empty when the
// name is absent or the member is of another type.
template <class T>
T* FindMember(const TypeInfo& info, void* object, std::string_view name) {
    const MemberInfo* m = info.FindMember(name);
    if (!m || m->kind == MemberInfo::Kind::Method) return nullptr;
    if (m->type == std::type_index(typeid(T))) return static_cast<T*>(m->get(object));
    for (const auto& [type, view] : m->views)
        if (type == std::type_index(typeid(T))) return static_cast<T*>(view(m->get(object)));
    return nullptr;
}

template <class A>
Delegate<void(A)> FindMethod(const TypeInfo& info, void* object, std::string_view name) {
    Delegate<void(A)> d;
    const MemberInfo* m = info.FindMember(name);
    if (!m || m->kind != MemberInfo::Kind::Method || m->type != std::type_index(typeid(std::decay_t<A>))) return d;
    m->bindMethod(object, &d);
    return d;
}

// Reads every field in `json` into `object` of type `info`; unknown fields are errors.
void ReadFields(const TypeInfo& info, void* object, const nlohmann::json& json, ReadContext& ctx);
nlohmann::json WriteFields(const TypeInfo& info, const void* object);
// Re-points reference fields of a copied component at the copies.
void RemapFields(Component& component, const CloneMap& map);

} // namespace engine

#include "engine/reflect/ReflectImpl.h"
