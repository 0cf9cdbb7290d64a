/*
 * Turns the fields of described objects into JSON and back, and holds the tables of described
 * types that this relies on. ReadFields walks a type's field list and calls each field's read
 * closure, which ends in a codec. Codecs report bad data through ReadContext::Fail, so the first
 * problem throws a LoadError and ends the read. The context carries the location and the current
 * range down through nested values. The type table owns each TypeInfo, while the name table points
 * into it.
 */
#include "engine/reflect/Reflect.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "engine/core/Transform.h"

namespace engine {

void ReadContext::Fail(const std::string& problem) const { throw LoadError(Where() + ": " + problem); }

std::string ReadContext::Where() const {
    std::string s = file.empty() ? std::string("<data>") : file;
    for (const auto& w : where) s += ": " + w;
    return s;
}

// An error from the other file already carries its own location, so it is wrapped behind ours and
// a chain of templates reads from the outermost file inwards. Only LoadError is caught.
Object& ReadContext::LoadTemplate(const std::string& path) {
    if (!loadTemplate) Fail("templates cannot be used here ('" + path + "')");
    try {
        return loadTemplate(path);
    } catch (const LoadError& e) {
        Fail(std::string("in template '") + path + "': " + e.what());
    }
}

std::shared_ptr<Asset> ReadContext::LoadAsset(const std::string& path) {
    // With no loader this answers null where LoadTemplate fails; the asset codec turns the null
    // into its own "no asset" message.
    if (!loadAsset) return nullptr;
    try {
        return loadAsset(path);
    } catch (const LoadError& e) {
        Fail(std::string("in asset '") + path + "': " + e.what());
    }
}

namespace {
std::string NumberText(double v) {
    nlohmann::json j = v;
    // A whole number held as a double would print as "1.0"; as an integer it prints as "1". Below
    // 1e15 the cast is exact and cannot overflow int64_t.
    if (v == std::trunc(v) && std::fabs(v) < 1e15) j = int64_t(v);
    return j.dump();
}
} // namespace

std::string ValueRange::Text() const {
    const bool low = std::isfinite(min), high = std::isfinite(max);
    if (low && high) return "from " + NumberText(min) + " to " + NumberText(max);
    if (low) return "at least " + NumberText(min);
    if (high) return "at most " + NumberText(max);
    return "any number";
}

void ReadContext::CheckRange(double value, const std::string& text) const {
    if (range && !range->Contains(value)) Fail(text + " is out of range: the field takes " + range->Text());
}

const FieldInfo* TypeInfo::FindField(std::string_view name) const {
    for (const auto& f : _fields)
        if (f.name == name) return &f;
    return nullptr;
}

const MemberInfo* TypeInfo::FindMember(std::string_view name) const {
    for (const auto& m : _members)
        if (m.name == name) return &m;
    return nullptr;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
    // Compares addresses, which works because the registry makes one TypeInfo per type. A type
    // counts as itself.
    for (const TypeInfo* t = this; t; t = t->_base)
        if (t == &other) return true;
    return false;
}

std::map<std::type_index, std::unique_ptr<TypeInfo>>& TypeRegistry::ByType() {
    // A function-local static exists from its first use, so registrations run by static
    // initialisers in other source files find it whatever their order.
    static std::map<std::type_index, std::unique_ptr<TypeInfo>> map;
    return map;
}

std::map<std::string, TypeInfo*, std::less<>>& TypeRegistry::ByName() {
    static std::map<std::string, TypeInfo*, std::less<>> map;
    return map;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    auto& m = ByName();
    auto it = m.find(name);
    return it == m.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) {
    auto& m = ByType();
    auto it = m.find(type);
    return it == m.end() ? nullptr : it->second.get();
}

std::vector<const TypeInfo*> TypeRegistry::Registered() {
    std::vector<const TypeInfo*> out;
    for (const auto& [name, info] : ByName())
        out.push_back(info);
    return out;
}

std::string TypeRegistry::NameOf(std::type_index type) {
    const TypeInfo* info = Find(type);
    return info ? info->Name() : std::string();
}

std::vector<const TypeInfo*> TypeRegistry::All() {
    std::vector<const TypeInfo*> out;
    for (const auto& [type, info] : ByType())
        out.push_back(info.get());
    return out;
}

void ReadFields(const TypeInfo& info, void* object, const nlohmann::json& json, ReadContext& ctx) {
    if (!json.is_object()) ctx.Fail("expected an object with fields, got " + detail::JsonTypeName(json));
    // Every key is checked before anything is read, so a misspelt one leaves the object untouched.
    for (auto it = json.begin(); it != json.end(); ++it)
        if (!info.FindField(it.key())) ctx.Fail("unknown field '" + it.key() + "' of " + info.Name());
    // In the order the type describes its fields (base first), not the file's: a setter may
    // depend on fields before it (a slider's value on its range).
    for (const FieldInfo& f : info.Fields()) {
        const auto it = json.find(f.name);
        if (it == json.end()) continue;
        ReadContext::Scope scope(ctx, "field '" + f.name + "'");
        struct RangeScope {
            ReadContext& ctx;
            const ValueRange* outer;
            ~RangeScope() { ctx.range = outer; }
        } rangeScope{ctx, ctx.range};
        // A field without a range clears the outer one, so a limit on a list does not leak into
        // the fields of the records in it. RangeScope puts the outer one back, also when the read
        // throws.
        ctx.range = f.range ? &*f.range : nullptr;
        f.read(object, *it, ctx);
    }
}

nlohmann::json WriteFields(const TypeInfo& info, const void* object) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& f : info.Fields()) out[f.name] = f.write(object);
    return out;
}

void RemapFields(Component& component, const CloneMap& map) {
    // typeid gives the dynamic type, and fromComponent turns the Component pointer into the exact
    // type that the remap closures cast back from void*.
    const TypeInfo* info = TypeRegistry::Find(typeid(component));
    if (!info || !info->fromComponent) return;
    void* object = info->fromComponent(&component);
    for (const auto& f : info->Fields())
        if (f.remap) f.remap(object, map);
}

namespace detail {

std::string JsonTypeName(const nlohmann::json& j) {
    if (j.is_null()) return "null";
    if (j.is_boolean()) return "a boolean";
    if (j.is_number()) return "a number";
    if (j.is_string()) return "a text";
    if (j.is_array()) return "a list";
    return "an object";
}

double ReadReal(const nlohmann::json& j, ReadContext& ctx, double largest) {
    if (!j.is_number()) ctx.Fail("expected a number, got " + JsonTypeName(j));
    const double d = j.get<double>();
    // Checked as a double, before a caller narrows it: 1e39 is refused for a float field instead
    // of becoming infinity.
    if (!std::isfinite(d) || std::fabs(d) > largest)
        ctx.Fail(j.dump() + " is out of range: the field takes numbers of at most " + NumberText(largest) +
                 " in size");
    ctx.CheckRange(d, j.dump());
    return d;
}

float ReadNumber(const nlohmann::json& j, ReadContext& ctx) {
    return float(ReadReal(j, ctx, FLT_MAX));
}

glm::vec4 ReadColor(const nlohmann::json& j, ReadContext& ctx) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        unsigned r = 0, g = 0, b = 0, a = 255;
        // The length picks the form. "#FF8000" has 7 characters and gives 255, 128, 0 with a left
        // at 255, so the result is about (1, 0.5, 0, 1).
        const bool ok = s.size() == 7 ? std::sscanf(s.c_str(), "#%2x%2x%2x", &r, &g, &b) == 3
                                      : s.size() == 9 && std::sscanf(s.c_str(), "#%2x%2x%2x%2x", &r, &g, &b, &a) == 4;
        if (!ok) ctx.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got '" + s + "'");
        return glm::vec4(r, g, b, a) / 255.0f;
    }
    if (j.is_array() && j.size() == 3) {
        auto c = ReadFloats<3>(j, ctx);
        return {c[0], c[1], c[2], 1.0f};
    }
    auto c = ReadFloats<4>(j, ctx);
    return {c[0], c[1], c[2], c[3]};
}

} // namespace detail

void FieldCodec<glm::quat>::Read(glm::quat& v, const nlohmann::json& j, ReadContext& ctx) {
    auto a = detail::ReadFloats<3>(j, ctx);
    v = EulerToQuat({a[0], a[1], a[2]});
}

nlohmann::json FieldCodec<glm::quat>::Write(const glm::quat& v) {
    const glm::vec3 e = QuatToEuler(v);
    return {e.x, e.y, e.z};
}

} // namespace engine
