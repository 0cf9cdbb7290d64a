/*
 * Converts each kind of field between JSON and C++, and builds the type-erased tables through
 * which the rest of the engine reaches those conversions. TypeRegistry::Get makes a type's entry
 * on first use and runs its Describe with a TypeBuilder, which stores closures that cast void*
 * back to the type and call the matching FieldCodec. When a file is read, ReadFields calls those
 * closures, and the codecs for lists, maps and records recurse into their contents. References
 * inside a file cannot be resolved during that walk, so they queue an assignment in the context,
 * to be run once the objects exist.
 */
#pragma once
// Implementation details of Reflect.h: field codecs and the type builder.

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <type_traits>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/Enum.h"
#include "engine/core/Layers.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Resources.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/reflect/ReadContext.h"

namespace engine {

template <class T>
class TypeBuilder;

// A Describe inherited from a base takes TypeBuilder<Base>&, so it does not make the derived class
// Described; that class needs its own and pulls the base's fields in with Base<B>().
template <class T>
concept Described = requires(TypeBuilder<T>& b) { T::Describe(b); };

namespace detail {
std::string JsonTypeName(const nlohmann::json& j);
// A finite number of at most `largest` in size, within the field's range.
double ReadReal(const nlohmann::json& j, ReadContext& ctx, double largest);
float ReadNumber(const nlohmann::json& j, ReadContext& ctx);
template <int N>
std::array<float, N> ReadFloats(const nlohmann::json& j, ReadContext& ctx) {
    std::array<float, N> out{};
    // The count must match exactly: two numbers for a vec3 are refused, not padded with zero.
    if (!j.is_array() || j.size() != N)
        ctx.Fail("expected an array of " + std::to_string(N) + " numbers, got " + JsonTypeName(j));
    // Each component goes through ReadNumber, so a range on a vector field applies to every
    // component separately.
    for (int i = 0; i < N; ++i) out[size_t(i)] = ReadNumber(j[size_t(i)], ctx);
    return out;
}
glm::vec4 ReadColor(const nlohmann::json& j, ReadContext& ctx);
} // namespace detail

// True when the codec has a usable Remap. The containers' Remap is itself constrained by this, so
// the answer follows the element type: a list of Ref has references, a list of float has none and
// its FieldInfo::remap stays empty.
template <class T>
inline constexpr bool kHasRefs = requires(T& v, const CloneMap& m) { FieldCodec<T>::Remap(v, m); };

template <>
struct FieldCodec<bool> {
    static constexpr const char* kind = "bool";
    static void Read(bool& v, const nlohmann::json& j, ReadContext& ctx) {
        // No conversion from numbers or text: 0, 1 and "true" are all refused.
        if (!j.is_boolean()) ctx.Fail("expected true or false, got " + detail::JsonTypeName(j));
        v = j.get<bool>();
    }
    static nlohmann::json Write(const bool& v) { return v; }
};

// Whole numbers: refused when they do not fit T (never wrapped or converted with undefined
// behaviour), also when written as a float (3e9, 1e20).
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static constexpr const char* kind = "int";
    static void Read(T& v, const nlohmann::json& j, ReadContext& ctx) {
        using Limits = std::numeric_limits<T>;
        // Unsigned has to be tested first, because is_number_integer is also true for unsigned
        // values, and one above the int64_t maximum would not survive get<int64_t>.
        if (j.is_number_unsigned()) {
            const uint64_t u = j.get<uint64_t>();
            if (u > uint64_t(Limits::max())) OutOfRange(j, ctx);
            v = T(u);
        } else if (j.is_number_integer()) {
            const int64_t i = j.get<int64_t>();
            if constexpr (std::is_signed_v<T>) {
                if (i < int64_t(Limits::min()) || i > int64_t(Limits::max())) OutOfRange(j, ctx);
            } else {
                // The sign is tested before the cast. For a uint64_t field, -1 would otherwise
                // turn into the largest value and pass the second comparison.
                if (i < 0 || uint64_t(i) > uint64_t(Limits::max())) OutOfRange(j, ctx);
            }
            v = T(i);
        } else if (j.is_number_float()) {
            const double d = j.get<double>();
            // A float is taken when it has no fraction: 3.0 reads as 3, while 2.5 is refused
            // rather than rounded.
            if (!std::isfinite(d) || d != std::trunc(d)) ctx.Fail("expected a whole number, got " + j.dump());
            // Bounds as powers of two, exact in a double: [min, max + 1).
            const double low = double(Limits::min());
            // For a 32-bit int, digits is 31 and high is 2147483648, the first value that does not
            // fit. The maximum itself would not do as a bound for int64_t: as a double it rounds
            // up to 2^63, so a "greater than" test would let 2^63 through to an undefined cast.
            const double high = std::ldexp(1.0, Limits::digits);
            if (d < low || d >= high) OutOfRange(j, ctx);
            v = T(d);
        } else {
            ctx.Fail("expected a whole number, got " + detail::JsonTypeName(j));
        }
        // The field's own range comes after the type's limits, so a number that does not fit T is
        // reported as such and never reaches this check.
        ctx.CheckRange(double(v), j.dump());
    }
    static nlohmann::json Write(const T& v) { return v; }

private:
    // Marked noreturn because Fail throws; the casts after the calls in Read rely on that.
    // to_string promotes small types, so an int8_t limit prints as -128 and not as a character.
    [[noreturn]] static void OutOfRange(const nlohmann::json& j, ReadContext& ctx) {
        using Limits = std::numeric_limits<T>;
        ctx.Fail(j.dump() + " is out of range: the field takes whole numbers from " +
                 std::to_string(Limits::min()) + " to " + std::to_string(Limits::max()));
    }
};

// Real numbers: finite and within the range of T (1e300 is no float).
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static constexpr const char* kind = "float";
    static void Read(T& v, const nlohmann::json& j, ReadContext& ctx) {
        // The limit is passed as a double and the narrowing comes last, so the cast to T only sees
        // values within its range.
        v = T(detail::ReadReal(j, ctx, double(std::numeric_limits<T>::max())));
    }
    static nlohmann::json Write(const T& v) { return v; }
};

template <>
struct FieldCodec<std::string> {
    static constexpr const char* kind = "text";
    static void Read(std::string& v, const nlohmann::json& j, ReadContext& ctx) {
        if (!j.is_string()) ctx.Fail("expected a text, got " + detail::JsonTypeName(j));
        v = j.get<std::string>();
    }
    static nlohmann::json Write(const std::string& v) { return v; }
};

// Enumerations: by member name or by number.
template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr const char* kind = "enum";
    static void Read(E& v, const nlohmann::json& j, ReadContext& ctx) {
        using U = std::underlying_type_t<E>;
        if (j.is_number()) {
            // Read through the underlying type's codec, which brings its overflow and whole-number
            // checks. The number need not belong to a named member, so a value without a name is
            // still accepted.
            U u{};
            FieldCodec<U>::Read(u, j, ctx);
            v = E(u);
            return;
        }
        // An enumeration without described names takes numbers only; text for it falls through to
        // the error at the end.
        if constexpr (DescribedEnum<E>) {
            if (j.is_string()) {
                if (auto e = EnumFromName<E>(j.get<std::string>())) {
                    v = *e;
                    return;
                }
                std::string names;
                for (const auto& [value, name] : EnumEntries<E>()) names += (names.empty() ? "" : ", ") + std::string(name);
                ctx.Fail("unknown name '" + j.get<std::string>() + "' (one of: " + names + ")");
            }
        }
        ctx.Fail("expected an enumeration name or number, got " + detail::JsonTypeName(j));
    }
    static nlohmann::json Write(const E& v) {
        if constexpr (DescribedEnum<E>) {
            // A value without a name is written as its number, which Read accepts, so nothing is
            // lost on the way out.
            auto n = EnumName(v);
            if (!n.empty()) return std::string(n);
        }
        return std::underlying_type_t<E>(v);
    }
};

template <>
struct FieldCodec<glm::vec2> {
    static constexpr const char* kind = "vector2";
    static void Read(glm::vec2& v, const nlohmann::json& j, ReadContext& ctx) {
        auto a = detail::ReadFloats<2>(j, ctx);
        v = {a[0], a[1]};
    }
    static nlohmann::json Write(const glm::vec2& v) { return {v.x, v.y}; }
};

template <>
struct FieldCodec<glm::vec3> {
    static constexpr const char* kind = "vector3";
    static void Read(glm::vec3& v, const nlohmann::json& j, ReadContext& ctx) {
        auto a = detail::ReadFloats<3>(j, ctx);
        v = {a[0], a[1], a[2]};
    }
    static nlohmann::json Write(const glm::vec3& v) { return {v.x, v.y, v.z}; }
};

// Colours: [r, g, b], [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldCodec<glm::vec4> {
    static constexpr const char* kind = "colour";
    // Reading takes several forms, but writing uses a single one, the list of four numbers, so
    // alpha is kept even when it is 1.
    static void Read(glm::vec4& v, const nlohmann::json& j, ReadContext& ctx) { v = detail::ReadColor(j, ctx); }
    static nlohmann::json Write(const glm::vec4& v) { return {v.r, v.g, v.b, v.a}; }
};

// Rotations as Euler angles in degrees.
template <>
struct FieldCodec<glm::quat> {
    static constexpr const char* kind = "rotation";
    static void Read(glm::quat& v, const nlohmann::json& j, ReadContext& ctx);
    static nlohmann::json Write(const glm::quat& v);
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static constexpr const char* kind = "list";
    static void Read(std::vector<T>& v, const nlohmann::json& j, ReadContext& ctx) {
        if (!j.is_array()) ctx.Fail("expected a list, got " + detail::JsonTypeName(j));
        // Cleared first so that every entry starts from its default. A record keeps the fields its
        // JSON leaves out, and with old entries still in place those would show through.
        v.clear();
        // Sized once, before any entry is read. A reference entry queues a pointer to its own
        // slot, and growing the vector entry by entry could move the slots and leave that pointer
        // dangling.
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            ReadContext::Scope s(ctx, "[" + std::to_string(i) + "]");
            FieldCodec<T>::Read(v[i], j[i], ctx);
        }
    }
    static nlohmann::json Write(const std::vector<T>& v) {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& e : v) out.push_back(FieldCodec<T>::Write(e));
        return out;
    }
    static void Remap(std::vector<T>& v, const CloneMap& map)
        requires kHasRefs<T>
    {
        for (auto& e : v) FieldCodec<T>::Remap(e, map);
    }
};

// Maps keyed by an enumeration: an object whose keys are member names or numbers,
// {"Fuel": {...}, "101": {...}}. Naming one key twice (by name and by number) is an error.
template <class K, class V>
struct FieldCodec<std::map<K, V>, std::enable_if_t<std::is_enum_v<K>>> {
    static constexpr const char* kind = "map";
    static void Read(std::map<K, V>& v, const nlohmann::json& j, ReadContext& ctx) {
        if (!j.is_object()) ctx.Fail("expected a record of entries by key, got " + detail::JsonTypeName(j));
        v.clear();
        for (auto it = j.begin(); it != j.end(); ++it) {
            ReadContext::Scope s(ctx, "[" + it.key() + "]");
            K key{};
            // The key passes through the enumeration's codec, so "Fuel" and its number end up as
            // the same K. That is how the insertion below can notice an entry given twice in
            // different spellings.
            FieldCodec<K>::Read(key, KeyJson(it.key()), ctx);
            auto [entry, fresh] = v.try_emplace(key);
            if (!fresh) ctx.Fail("the key '" + it.key() + "' names an entry given before");
            // Map nodes do not move when more entries arrive, so a reference value may queue a
            // pointer to its place here.
            FieldCodec<V>::Read(entry->second, it.value(), ctx);
        }
    }
    static nlohmann::json Write(const std::map<K, V>& v) {
        nlohmann::json out = nlohmann::json::object();
        for (const auto& [key, value] : v) {
            const nlohmann::json k = FieldCodec<K>::Write(key);
            // JSON keys must be text, so a key that was written as a number is dumped to its
            // digits, and KeyJson turns "101" back into 101.
            out[k.is_string() ? k.get<std::string>() : k.dump()] = FieldCodec<V>::Write(value);
        }
        return out;
    }
    static void Remap(std::map<K, V>& v, const CloneMap& map)
        requires kHasRefs<V>
    {
        for (auto& [key, value] : v) FieldCodec<V>::Remap(value, map);
    }

private:
    // A key of digits (with an optional minus) reads as the member's number.
    static nlohmann::json KeyJson(const std::string& key) {
        // For "-12" the size is 3, digits is 2 and the search starts at index 1, past the minus. A
        // lone "-" leaves no digits and stays a name.
        const size_t digits = key.size() - (!key.empty() && key[0] == '-' ? 1 : 0);
        // Ten digits are enough for any 32-bit number (4294967295 has ten) and keep stoll from
        // overflowing. A longer run of digits is treated as a name.
        if (digits > 0 && digits <= 10 && key.find_first_not_of("0123456789", key.size() - digits) == std::string::npos)
            return std::stoll(key);
        return key;
    }
};

// Maps keyed by text: {"_Arc1": value, ...}.
template <class V>
struct FieldCodec<std::map<std::string, V>> {
    static constexpr const char* kind = "map";
    static void Read(std::map<std::string, V>& v, const nlohmann::json& j, ReadContext& ctx) {
        if (!j.is_object()) ctx.Fail("expected a record of entries by name, got " + detail::JsonTypeName(j));
        v.clear();
        for (auto it = j.begin(); it != j.end(); ++it) {
            ReadContext::Scope s(ctx, "[" + it.key() + "]");
            // operator[] creates the entry with a default value, and the codec then fills it in
            // place. Keys need no check for repeats here, since a parsed JSON object holds each
            // text key once.
            FieldCodec<V>::Read(v[it.key()], it.value(), ctx);
        }
    }
    static nlohmann::json Write(const std::map<std::string, V>& v) {
        nlohmann::json out = nlohmann::json::object();
        for (const auto& [key, value] : v) out[key] = FieldCodec<V>::Write(value);
        return out;
    }
    static void Remap(std::map<std::string, V>& v, const CloneMap& map)
        requires kHasRefs<V>
    {
        for (auto& [key, value] : v) FieldCodec<V>::Remap(value, map);
    }
};

// References: {"ref": "Path/To/Object"} or {"id": "name"} inside the same file, or
// {"template": "templates/Coin"} for a template's root; null for none. A reference to a
// component type takes that object's first component of the type.
template <class T>
struct FieldCodec<Ref<T>> {
    static constexpr const char* kind = "reference";
    // Shared by the immediate and the queued path. The location comes in as text because a queued
    // call runs after the scopes that built ctx.where have been popped.
    static void Assign(Ref<T>& v, Object* target, ReadContext& ctx, const std::string& where) {
        if constexpr (std::is_same_v<T, Object>) {
            v = target;
        } else {
            // A null target clears the reference without complaint; an object that lacks the
            // component is an error.
            T* c = target ? target->GetComponent<T>() : nullptr;
            if (target && !c)
                throw LoadError(ctx.file + ": " + where + ": object '" + target->Name() + "' has no " +
                                typeid(T).name() + " component");
            v = c;
        }
    }
    static void Read(Ref<T>& v, const nlohmann::json& j, ReadContext& ctx) {
        // Reset before parsing, so that neither null nor a reference still waiting in the queue
        // leaves the previous target in place.
        v.Reset();
        if (j.is_null()) return;
        if (!j.is_object()) ctx.Fail("expected a reference {\"ref\": path}, {\"id\": name} or {\"template\": path}");
        // A template wins over "ref" and "id" in the same record. It is assigned at once, because
        // its root is an object of another file and does not wait for this file's tree.
        if (auto t = j.find("template"); t != j.end()) {
            if (!t->is_string()) ctx.Fail("a template reference needs a template path");
            Object& root = ctx.LoadTemplate(t->get<std::string>());
            Assign(v, &root, ctx, ctx.Where());
            return;
        }
        ReadContext::PendingRef p;
        // The target may stand further down in the file, so only its path or id is noted here.
        // "ref" is tried first, and an empty path is valid: it means the root.
        if (auto r = j.find("ref"); r != j.end() && r->is_string()) p.path = r->get<std::string>();
        else if (auto i = j.find("id"); i != j.end() && i->is_string()) p.id = i->get<std::string>();
        else ctx.Fail("expected a reference {\"ref\": path}, {\"id\": name} or {\"template\": path}");
        p.where = ctx.Where();
        // Raw pointers to the field and the context go into the queue, so both must stay at their
        // address until the pending assignments have run. For this reason a reference cannot be
        // read into a temporary.
        Ref<T>* field = &v;
        ReadContext* c = &ctx;
        const std::string where = p.where;
        p.assign = [field, c, where](Object* target) { Assign(*field, target, *c, where); };
        ctx.pending.push_back(std::move(p));
    }
    static nlohmann::json Write(const Ref<T>& v) {
        if (!v) return nullptr;
        if constexpr (std::is_same_v<T, Object>) return {{"object", v->Name()}};
        else return {{"object", v->GetObject().Name()}};
    }
    static void Remap(Ref<T>& v, const CloneMap& map) { v = map.Map(v); }
};

// Layer masks: a list of layer names, or the bits as a number.
template <>
struct FieldCodec<LayerMask> {
    static constexpr const char* kind = "layer mask";
    static void Read(LayerMask& v, const nlohmann::json& j, ReadContext& ctx) {
        if (j.is_number()) {
            // The uint32_t codec refuses negative numbers, fractions and anything that needs more
            // than 32 bits.
            uint32_t bits = 0;
            FieldCodec<uint32_t>::Read(bits, j, ctx);
            v = LayerMask(bits);
            return;
        }
        if (!j.is_array()) ctx.Fail("expected a list of layer names or a number, got " + detail::JsonTypeName(j));
        // Starts from no layers and adds each named one, so an empty list gives a mask that
        // matches nothing and a repeated name changes nothing.
        v = LayerMask::None();
        for (const auto& n : j) {
            // An entry that is not text takes the same -1 path as an unknown name, so both end in
            // one error that shows the entry as written.
            const int layer = n.is_string() ? Layers::NameToLayer(n.get<std::string>()) : -1;
            if (layer < 0) ctx.Fail("unknown layer " + n.dump());
            v = v | LayerMask::FromLayer(layer);
        }
    }
    static nlohmann::json Write(const LayerMask& v) { return v.value; }
};

// Data assets by path: "Definitions/Money".
template <class T>
struct FieldCodec<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
    static constexpr const char* kind = "asset";
    static void Read(std::shared_ptr<T>& v, const nlohmann::json& j, ReadContext& ctx) {
        v.reset();
        if (j.is_null()) return;
        if (!j.is_string()) ctx.Fail("expected an asset path, got " + detail::JsonTypeName(j));
        const std::string path = j.get<std::string>();
        // Resources is asked first, and the context's loader only when it has nothing. Either may
        // answer null; the read fails only if both do.
        std::shared_ptr<Asset> a = Resources::Load<Asset>(path);
        if (!a) a = ctx.LoadAsset(path);
        if (!a) ctx.Fail("no asset at '" + path + "'");
        // The cast shares ownership with the loaded asset and gives null when the asset exists but
        // is not a T, which gets its own message.
        v = std::dynamic_pointer_cast<T>(a);
        if (!v) ctx.Fail("the asset at '" + path + "' is of another type");
    }
    static nlohmann::json Write(const std::shared_ptr<T>& v) { return v ? nlohmann::json(v->name) : nlohmann::json(); }
};

// Nested records that describe themselves.
template <Described T>
struct FieldCodec<T> {
    static constexpr const char* kind = "record";
    static void Read(T& v, const nlohmann::json& j, ReadContext& ctx) {
        if (!j.is_object()) ctx.Fail("expected a record, got " + detail::JsonTypeName(j));
        // Get describes T if this is its first use. Fields missing from the JSON keep what v
        // already held, and ReadFields sets a new range for each field, so the outer field's range
        // does not apply inside.
        ReadFields(TypeRegistry::Get<T>(), &v, j, ctx);
    }
    static nlohmann::json Write(const T& v) { return WriteFields(TypeRegistry::Get<T>(), &v); }
};

// The primary FieldCodec is declared but never defined, so naming `kind` on it fails and the
// concept is false. The builder uses this to stop with a readable message.
template <class T>
concept HasCodec = requires { FieldCodec<T>::kind; };

namespace detail {
// Describes the records a field holds when the field is declared, so that every type with data
// fields is known before any file is read.
template <class M>
void DescribeHeld() {
    // Does nothing for types without a Describe, so it can be called for every field type.
    if constexpr (Described<M>) TypeRegistry::Get<M>();
}
// The pointer argument is always null and serves only to deduce V by overload. Looks one level
// into the list.
template <class V>
void DescribeHeldIn(const std::vector<V>*) {
    DescribeHeld<V>();
}
template <class K, class V>
void DescribeHeldIn(const std::map<K, V>*) {
    DescribeHeld<V>();
}
// The fallback: any other field type's pointer converts to const void*, which ranks below the
// exact template matches above.
inline void DescribeHeldIn(const void*) {}
} // namespace detail

namespace detail {
// Left undefined on purpose of matching: a handler with two arguments or a const handler fits
// neither specialisation and fails to compile.
template <class M>
struct MethodTraits;
template <class C, class A>
struct MethodTraits<void (C::*)(A)> {
    using Class = C;
    using Arg = A;
};
template <class C>
struct MethodTraits<void (C::*)()> {
    using Class = C;
    using Arg = void;
};
template <class G>
struct GetterTraits;
template <class C, class R>
struct GetterTraits<R (C::*)()> {
    using Class = C;
    using Result = R;
};
template <class C, class R>
struct GetterTraits<R (C::*)() const> {
    using Class = C;
    using Result = R;
};
} // namespace detail

// Collects the fields and members of T inside T::Describe:
//   static void Describe(engine::TypeBuilder<ModelCar>& t) {
//       t.Base<ModelBehaviour>().Field("price", &ModelCar::price).Member("Cost", &ModelCar::Cost)
//        .Method<&ModelCar::OnClick>("OnClick");
//   }
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : _info(info) {}

    // Fields and members of a base class, described by the base's own Describe.
    template <class B>
    TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T>);
        // Get finishes the base's own Describe before returning, so the list copied here is
        // normally complete. Call Base before adding fields: later items replace inherited ones of
        // the same name, whereas inherited items are appended without looking for duplicates.
        const TypeInfo& base = TypeRegistry::Get<B>();
        _info._base = &base;
        for (const FieldInfo& f : base.Fields()) {
            FieldInfo copy = f;
            // The base's closures cast their void* straight to B*, so they must be handed a B*.
            // With several bases that can be a different address from the T*, and a void* passed
            // on unchanged would then point at the wrong part of the object.
            auto up = [](void* o) -> void* { return static_cast<B*>(static_cast<T*>(o)); };
            auto cup = [](const void* o) -> const void* { return static_cast<const B*>(static_cast<const T*>(o)); };
            copy.read = [r = f.read, up](void* o, const nlohmann::json& j, ReadContext& c) { r(up(o), j, c); };
            copy.write = [w = f.write, cup](const void* o) { return w(cup(o)); };
            // Wrapped only when set. A wrapper around an empty function would itself count as set,
            // and RemapFields would call it and throw.
            if (f.remap) copy.remap = [m = f.remap, up](void* o, const CloneMap& map) { m(up(o), map); };
            _info._fields.push_back(std::move(copy));
        }
        for (const MemberInfo& m : base.Members()) {
            // The views are copied as they are: they start from the member's address, which the
            // wrapped get already returns, and not from the object's.
            MemberInfo copy = m;
            auto up = [](void* o) -> void* { return static_cast<B*>(static_cast<T*>(o)); };
            if (m.get) copy.get = [g = m.get, up](void* o) { return g(up(o)); };
            if (m.bindMethod) copy.bindMethod = [b = m.bindMethod, up](void* o, void* d) { b(up(o), d); };
            _info._members.push_back(std::move(copy));
        }
        return *this;
    }

    // An editor field read from and written to data files.
    template <class C, class M>
    TypeBuilder& Field(std::string name, M C::*member) {
        static_assert(std::is_base_of_v<C, T> || std::is_same_v<C, T>);
        static_assert(HasCodec<M>, "no FieldCodec for this field type");
        // Makes the record types inside this field known to the registry as soon as the owner is
        // described, whether the field is the record itself or a list or map of them.
        detail::DescribeHeld<M>();
        detail::DescribeHeldIn(static_cast<const M*>(nullptr));
        FieldInfo f;
        f.name = std::move(name);
        f.kind = FieldCodec<M>::kind;
        f.read = [member](void* o, const nlohmann::json& j, ReadContext& ctx) {
            FieldCodec<M>::Read(static_cast<T*>(o)->*member, j, ctx);
        };
        f.write = [member](const void* o) { return FieldCodec<M>::Write(static_cast<const T*>(o)->*member); };
        if constexpr (kHasRefs<M>)
            f.remap = [member](void* o, const CloneMap& map) { FieldCodec<M>::Remap(static_cast<T*>(o)->*member, map); };
        // A field that overrides a base's takes over the whole entry, so the base's range goes
        // with it and must be stated again. The index is kept for AtLeast and Between.
        _lastField = Replace(_info._fields, std::move(f));
        return *this;
    }

    // An editor field kept behind a getter and a setter (the setter applies the change).
    template <auto Getter, auto Setter>
    TypeBuilder& Field(std::string name) {
        using V = std::remove_cvref_t<typename detail::GetterTraits<decltype(Getter)>::Result>;
        static_assert(HasCodec<V>, "no FieldCodec for this field type");
        // The value is read into a local copy, and a queued reference would point at that copy
        // after it is gone.
        static_assert(!kHasRefs<V>, "reference fields need a member, not a setter");
        FieldInfo f;
        f.name = std::move(name);
        f.kind = FieldCodec<V>::kind;
        f.read = [](void* o, const nlohmann::json& j, ReadContext& ctx) {
            T* self = static_cast<T*>(o);
            // Starts from the current value, so a record given in part keeps its other fields. If
            // the read throws, the setter is not called and the object stays as it was.
            V v = (self->*Getter)();
            FieldCodec<V>::Read(v, j, ctx);
            (self->*Setter)(v);
        };
        // Called on a const object, so the getter has to be a const method.
        f.write = [](const void* o) { return FieldCodec<V>::Write((static_cast<const T*>(o)->*Getter)()); };
        _lastField = Replace(_info._fields, std::move(f));
        return *this;
    }

    // The range the last field's meaning allows, stated beside it: a cost, amount, duration,
    // capacity or count is AtLeast(0). Numbers outside it are refused on load.
    TypeBuilder& AtLeast(double min) { return Range({min, std::numeric_limits<double>::infinity()}); }
    // Both ends are allowed values: Between(0, 1) accepts 0 and 1.
    TypeBuilder& Between(double min, double max) { return Range({min, max}); }

    // A member exposed by name (observables, channels).
    template <class C, class M>
    TypeBuilder& Member(std::string name, M C::*member) {
        MemberInfo m;
        m.name = std::move(name);
        m.kind = MemberInfo::Kind::Value;
        m.type = typeid(M);
        // Answers an address inside the object, so it is good only as long as the object lives.
        m.get = [member](void* o) -> void* { return &(static_cast<T*>(o)->*member); };
        AddViews<M>(m);
        // The index is dropped here, so a range that follows a Member still applies to the last
        // field.
        Replace(_info._members, std::move(m));
        return *this;
    }

    // A getter that returns another object's observable (by reference or pointer).
    template <auto Getter>
    TypeBuilder& Property(std::string name) {
        using R = typename detail::GetterTraits<decltype(Getter)>::Result;
        using M = std::remove_cvref_t<std::remove_pointer_t<R>>;
        MemberInfo m;
        m.name = std::move(name);
        m.kind = MemberInfo::Kind::Property;
        m.type = typeid(M);
        m.get = [](void* o) -> void* {
            // The getter runs on every lookup, so the answer follows whatever it returns at that
            // moment, including null from a pointer getter. const is cast away only to fit the
            // void* interface.
            if constexpr (std::is_pointer_v<R>) return const_cast<M*>((static_cast<T*>(o)->*Getter)());
            else return const_cast<M*>(&(static_cast<T*>(o)->*Getter)());
        };
        AddViews<M>(m);
        Replace(_info._members, std::move(m));
        return *this;
    }

    // A one-argument handler method, bound as Delegate<void(A)> by signal emitters.
    template <auto Fn>
    TypeBuilder& Method(std::string name) {
        using Traits = detail::MethodTraits<decltype(Fn)>;
        using A = typename Traits::Arg;
        using C = typename Traits::Class;
        // FindMethod compares decayed types and then passes a Delegate<void(A)> as void*. A
        // handler taking const int& would match a search for int, yet fill a delegate of a
        // different type.
        static_assert(!std::is_reference_v<A>, "handler methods take their argument by value");
        MemberInfo m;
        m.name = std::move(name);
        m.kind = MemberInfo::Kind::Method;
        if constexpr (std::is_void_v<A>) {
            m.type = typeid(void);
            m.bindMethod = [](void* o, void* out) {
                *static_cast<Delegate<void()>*>(out) = Delegate<void()>::Bind<Fn>(static_cast<C*>(static_cast<T*>(o)));
            };
        } else {
            m.type = typeid(std::decay_t<A>);
            // `out` must point to a Delegate of exactly this signature; the caller checks `type`
            // before calling. The object is cast to T first and then to C, since the method may
            // belong to a base.
            m.bindMethod = [](void* o, void* out) {
                *static_cast<Delegate<void(A)>*>(out) =
                    Delegate<void(A)>::template Bind<Fn>(static_cast<C*>(static_cast<T*>(o)));
            };
        }
        Replace(_info._members, std::move(m));
        return *this;
    }

private:
    // A member type that declares `using ViewAs = Base;` is also found as Base.
    template <class M>
    static void AddViews(MemberInfo& m) {
        if constexpr (requires { typename M::ViewAs; }) {
            using V = typename M::ViewAs;
            static_assert(std::is_base_of_v<V, M>);
            // Looking up the base type needs a real cast and not just a second type id, because
            // the base part may sit at another address within the member.
            m.views.emplace_back(typeid(V), [](void* p) -> void* { return static_cast<V*>(static_cast<M*>(p)); });
        }
    }
    // Adds the item, or replaces the one of the same name (a base's); answers its index.
    template <class V>
    static size_t Replace(std::vector<V>& list, V item) {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].name == item.name) {
                // Replaced in place, so an overriding field keeps the base's position. ReadFields
                // applies fields in list order, and a setter may count on that position.
                list[i] = std::move(item);
                return i;
            }
        list.push_back(std::move(item));
        return list.size() - 1;
    }
    TypeBuilder& Range(ValueRange range) {
        // _lastField starts at the largest size_t and Base does not set it, so a range stated
        // before the type's own first field is caught here.
        if (_lastField >= _info._fields.size()) throw std::logic_error("a range needs a field before it");
        // Written as a negation so that NaN bounds are refused too; equal bounds are fine and
        // allow one value. These throw logic_error because the mistake is in a Describe, not in a
        // data file.
        if (!(range.min <= range.max))
            throw std::logic_error("an empty range for field " + _info._fields[_lastField].name);
        _info._fields[_lastField].range = range;
        return *this;
    }
    TypeInfo& _info;
    size_t _lastField = size_t(-1);
};

template <class T>
const TypeInfo& TypeRegistry::Get() {
    auto& byType = ByType();
    auto it = byType.find(typeid(T));
    if (it != byType.end()) return *it->second;
    auto info = std::make_unique<TypeInfo>();
    TypeInfo& ref = *info;
    ref._type = typeid(T);
    // A placeholder until Register gives the class name; types that are only described keep it.
    ref._name = typeid(T).name();
    // Entered before Describe runs, so a record that holds a list of its own type finds this entry
    // instead of recursing for ever. `ref` stays valid because moving the unique_ptr does not move
    // the TypeInfo.
    byType.emplace(typeid(T), std::move(info));
    if constexpr (std::is_base_of_v<Component, T>) {
        // Gives null when the component is not a T, and otherwise the T* that the field closures
        // expect behind their void*.
        ref.fromComponent = [](Component* c) -> void* { return dynamic_cast<T*>(c); };
        // An abstract component, or one without a default constructor, can still be described and
        // viewed, but its makeComponent stays empty.
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
            ref.makeComponent = [] { return std::unique_ptr<Component>(new T()); };
            ref.cloneComponent = &Object::CloneAs<T>;
        }
    }
    if constexpr (std::is_base_of_v<Asset, T> && std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        ref.makeAsset = [] { return std::shared_ptr<Asset>(std::make_shared<T>()); };
    if constexpr (Described<T>) {
        TypeBuilder<T> builder(ref);
        T::Describe(builder);
    }
    return ref;
}

template <class T>
bool TypeRegistry::Register(std::string_view qualifiedName) {
    // The last "::" decides: "game::ui::Slider" becomes "Slider", and a name without one is used
    // whole.
    const size_t colon = qualifiedName.rfind("::");
    const std::string name(colon == std::string_view::npos ? qualifiedName : qualifiedName.substr(colon + 2));
    TypeInfo& info = const_cast<TypeInfo&>(Get<T>());
    info._name = name;
    // Types in different namespaces share this table, so their short names must differ: a later
    // registration takes over the name.
    ByName()[name] = &info;
    // The result exists so that a namespace-scope constant can be initialised with the call, which
    // runs the registration during static initialisation.
    return true;
}

} // namespace engine

// Two steps are needed because ## pastes its operands unexpanded; the outer macro lets __LINE__
// become a number first, giving each registration in a file its own name.
#define GS_REGISTER_TYPE_CAT2(a, b) a##b
#define GS_REGISTER_TYPE_CAT(a, b) GS_REGISTER_TYPE_CAT2(a, b)
// Makes a component, asset or record type creatable from data files under its class name.
#define GS_REGISTER_TYPE(T)                                                                    \
    namespace {                                                                                \
    [[maybe_unused]] const bool GS_REGISTER_TYPE_CAT(gsRegistered_, __LINE__) =               \
        ::engine::TypeRegistry::Register<T>(#T);                                               \
    }
