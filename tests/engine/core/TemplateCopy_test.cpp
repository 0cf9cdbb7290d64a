#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/core/Transient.h"
#include "engine/reflect/Reflect.h"
#include "tests/common/TestWorld.h"

namespace {

using engine::Component;
using engine::FieldInfo;
using engine::Object;
using engine::TypeInfo;
using nlohmann::json;

// Changes every described field of a component on a template away from its default, through the
// field's own codec, copies the template the way instances are made, and reports each field the
// copy does not carry over. Field kinds are not listed: new values are derived from the shape of
// a field's current value (a flag flipped, a number moved, a text extended, an entry of a list or
// record changed) and, where that shape says nothing (empty lists and maps, null references and
// assets, enumerations written by name), taken from samples of every kind until one reads and
// changes what the field writes. References are pointed at one object that holds a component of
// every registered type, assets at a blank asset of every registered type. A field that none of
// this can change is reported with its kind, so a new kind of field fails here until the samples
// know it; it is never skipped.
class CopyChecker {
public:
    explicit CopyChecker(engine::World& world) : _world(world) {
        // Something for every reference: an object holding one component of each registered type.
        _targets = &_world.CreateTemplate("Targets");
        for (const TypeInfo* t : engine::TypeRegistry::Registered())
            if (t->makeComponent && t->cloneComponent)
                _targets->AddComponentRaw(t->makeComponent(), t->cloneComponent);
        // And for every data asset: one blank asset of each registered type.
        for (const TypeInfo* t : engine::TypeRegistry::Registered())
            if (t->makeAsset) {
                std::shared_ptr<engine::Asset> a = t->makeAsset();
                a->name = "CopyCheck/" + t->Name();
                engine::Resources::Add(a->name, a);
                _assets.push_back(a->name);
            }
    }

    // Problems of one component type; empty when every field survives the copy.
    std::vector<std::string> Check(const TypeInfo& info) {
        std::vector<std::string> problems;
        Object& tpl = _world.CreateTemplate("Template " + info.Name());
        tpl.SetActive(false); // the copy stays inactive: no lifecycle, only the copy itself
        Component& original = tpl.AddComponentRaw(info.makeComponent(), info.cloneComponent);
        void* object = info.fromComponent(&original);

        json defaults = json::object();
        for (const FieldInfo& f : info.Fields())
            defaults[f.name] = f.write(object);
        for (const FieldInfo& f : info.Fields())
            if (!Vary(f, object, defaults[f.name]))
                problems.push_back(f.name + ": no other value reads (" + f.kind + ")");
        // Every field at once, as a data file sets them; a later setter may undo an earlier one.
        const json varied = engine::WriteFields(info, object);
        for (const FieldInfo& f : info.Fields())
            if (varied[f.name] == defaults[f.name])
                problems.push_back(f.name + ": changed back by a later field (" + f.kind + ")");
        original.SetEnabled(false);

        Object& copy = _world.Instantiate(tpl);
        const Component* copied = copy.Components().empty() ? nullptr : copy.Components().front().get();
        if (!copied || typeid(*copied) != typeid(original)) {
            problems.push_back("the copy has no " + info.Name());
        } else {
            const json after = engine::WriteFields(info, info.fromComponent(const_cast<Component*>(copied)));
            for (const FieldInfo& f : info.Fields())
                if (after[f.name] != varied[f.name])
                    problems.push_back(f.name + ": template " + varied[f.name].dump() + ", copy " +
                                       after[f.name].dump());
            if (copied->Enabled()) problems.push_back("the copy is enabled, the template is not");
        }
        _world.Destroy(copy);
        return problems;
    }

private:
    // Sets the field to a value that writes differently from `current`.
    bool Vary(const FieldInfo& f, void* object, const json& current) {
        for (const json& candidate : Candidates(f.kind, current)) {
            engine::ReadContext ctx;
            ctx.file = "copy check";
            try {
                f.read(object, candidate, ctx);
                for (auto& p : ctx.pending)
                    p.assign(_targets);
            } catch (const std::exception&) {
                continue; // not a value of this field
            }
            if (f.write(object) != current) return true;
        }
        return false;
    }

    std::vector<json> Candidates(const std::string& kind, const json& current) const {
        std::vector<json> out;
        if (kind == "enum")
            for (int i = 0; i < 8; ++i)
                out.push_back(i);
        Mutations(current, out, 2);
        for (const json& s : Samples())
            out.push_back(s);
        return out;
    }

    // Values of every kind: numbers, texts, flags, vectors, references, assets, records.
    std::vector<json> Samples() const {
        std::vector<json> out = {1,
                                 0,
                                 0.5,
                                 "A",
                                 true,
                                 json::array({0.5, 0.5}),
                                 json::array({0.5, 0.5, 0.5}),
                                 json::array({0.5, 0.5, 0.5, 0.5}),
                                 json{{"ref", "Targets"}},
                                 json::object()};
        for (const std::string& a : _assets)
            out.push_back(a);
        return out;
    }

    // Values of the same shape as `v` with one part changed; containers down to `depth`.
    void Mutations(const json& v, std::vector<json>& out, int depth) const {
        if (v.is_boolean()) {
            out.push_back(!v.get<bool>());
        } else if (v.is_number_integer()) {
            out.push_back(v.get<int64_t>() + 1);
            out.push_back(v.get<int64_t>() - 1);
        } else if (v.is_number()) {
            out.push_back(v.get<double>() + 0.5);
            out.push_back(v.get<double>() * 0.5);
        } else if (v.is_string()) {
            out.push_back(v.get<std::string>() + "x");
        } else if (v.is_array() && depth > 0) {
            if (v.empty()) {
                for (const json& s : Samples())
                    out.push_back(json::array({s}));
                return;
            }
            std::vector<json> first;
            Mutations(v[0], first, depth - 1);
            for (const json& m : first) {
                json changed = v;
                changed[0] = m;
                out.push_back(std::move(changed));
            }
            json longer = v;
            longer.push_back(v.back());
            out.push_back(std::move(longer));
            json shorter = v;
            shorter.erase(shorter.size() - 1);
            out.push_back(std::move(shorter));
        } else if (v.is_object() && depth > 0) {
            if (v.empty()) {
                for (const char* key : {"1", "A"})
                    for (const json& s : Samples())
                        out.push_back(json{{key, s}});
                return;
            }
            for (auto it = v.begin(); it != v.end(); ++it) {
                std::vector<json> part;
                Mutations(it.value(), part, depth - 1);
                for (const json& m : part) {
                    json changed = v;
                    changed[it.key()] = m;
                    out.push_back(std::move(changed));
                }
            }
        }
    }

    engine::World& _world;
    Object* _targets = nullptr;
    std::vector<std::string> _assets;
};

// A component whose hand-written copy forgets one of its fields.
struct ForgetfulCopy : Component {
    int kept = 0;
    int forgotten = 0;
    ForgetfulCopy() = default;
    ForgetfulCopy(const ForgetfulCopy& other) : Component(other), kept(other.kept) {}
    static void Describe(engine::TypeBuilder<ForgetfulCopy>& t) {
        t.Field("kept", &ForgetfulCopy::kept).Field("forgotten", &ForgetfulCopy::forgotten);
    }
};

std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines)
        s += "\n  " + l;
    return s;
}

std::vector<const TypeInfo*> CopiedTypes() {
    std::vector<const TypeInfo*> out;
    for (const TypeInfo* t : engine::TypeRegistry::Registered())
        if (t->makeComponent && t->cloneComponent) out.push_back(t);
    return out;
}

class TemplateCopy : public engine::testing::TestWorld,
                     public ::testing::WithParamInterface<const TypeInfo*> {};

TEST_P(TemplateCopy, EveryDescribedFieldSurvives) {
    CopyChecker checker(world());
    const std::vector<std::string> problems = checker.Check(*GetParam());
    EXPECT_TRUE(problems.empty()) << GetParam()->Name() << ":" << Joined(problems);
}

INSTANTIATE_TEST_SUITE_P(RegisteredComponents, TemplateCopy, ::testing::ValuesIn(CopiedTypes()),
                         [](const ::testing::TestParamInfo<const TypeInfo*>& p) {
                             std::string name = p.param->Name();
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

using TemplateCopyChecker = engine::testing::TestWorld;

TEST_F(TemplateCopyChecker, CatchesAFieldTheCopyForgets) {
    CopyChecker checker(world());
    const std::vector<std::string> problems = checker.Check(engine::TypeRegistry::Get<ForgetfulCopy>());
    ASSERT_EQ(problems.size(), 1u) << Joined(problems);
    EXPECT_EQ(problems[0].rfind("forgotten: ", 0), 0u) << problems[0];
}

// Run-time state left behind by a copy, whatever the original had built up.
struct Counter : Component {
    int limit = 3;
    engine::Transient<int> count;
    engine::Transient<int, 7> fresh;
    engine::Transient<std::vector<int>> seen;
    engine::Transient<engine::Ref<Object>> found;
    static void Describe(engine::TypeBuilder<Counter>& t) { t.Field("limit", &Counter::limit); }
};

// Only the copy of a whole component resets; a copy taken by `auto` or a lambda capture would
// silently start fresh, so it does not compile.
static_assert(std::is_copy_constructible_v<Counter>);
static_assert(!std::is_convertible_v<const engine::Transient<int>&, engine::Transient<int>>);
static_assert(
    !std::is_convertible_v<const engine::Transient<std::vector<int>>&, engine::Transient<std::vector<int>>>);

TEST_F(TemplateCopyChecker, RunTimeStateStartsFreshInACopy) {
    Object& original = Make("Original");
    Counter& c = original.AddComponent<Counter>();
    c.limit = 5;
    c.count += 4;
    ++c.count;
    c.fresh = 1;
    c.seen.push_back(2);
    c.found = &original;

    const Counter* copy = world().Instantiate(original).GetComponent<Counter>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->limit, 5);
    EXPECT_EQ(copy->count, 0);
    EXPECT_EQ(copy->fresh, 7);
    EXPECT_TRUE(copy->seen.empty());
    EXPECT_FALSE(copy->found);
    EXPECT_EQ(c.count, 5); // the original keeps its own
    EXPECT_EQ(c.seen.size(), 1u);
}

} // namespace
