/*
 * Checks how JSON files become scenes, templates and assets. The fixture types describe their
 * fields to a type registry, the loader uses those descriptions to fill components, and the tests
 * compare the resulting objects with the text. AssetTest writes its own files into a temporary
 * directory and points the shared asset database at it, so every test must put the old root back.
 * Further tests cover errors, damaged input, asynchronous scene changes and lookup of members by
 * name. The last test runs damaged copies of the real data files through the same loader.
 */
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Delegate.h"
#include "tests/common/TestWorld.h"

namespace fixture {

// The gaps in the numbering matter: files may give a kind by name or by number, and 102 is Spoiler
// although it is the third name.
enum class Kind { Wheel = 0, Engine = 101, Spoiler = 102 };

struct Price {
    int amount = 0;
    // A price that gives only an amount keeps this currency.
    std::string currency = "Money";
    static void Describe(engine::TypeBuilder<Price>& t) {
        t.Field("amount", &Price::amount).Field("currency", &Price::currency);
    }
};

// An asset with a file of its own, which components refer to by path, as in "Definitions/Money".
struct Definition : engine::Asset {
    std::string guid;
    glm::vec4 color{1};
    static void Describe(engine::TypeBuilder<Definition>& t) {
        t.Field("guid", &Definition::guid).Field("color", &Definition::color);
    }
};

// Has a field for each kind of value the tests read from files. The initialisers are the values a
// field keeps when the file leaves it out, so tests rely on 3 for count and "part" for label.
struct Part : engine::Component {
    int count = 3;
    float weight = 1.5f;
    bool heavy = false;
    std::string label = "part";
    Kind kind = Kind::Wheel;
    glm::vec2 size{1, 2};
    glm::vec3 offset{0};
    glm::quat turn{1, 0, 0, 0};
    glm::vec4 tint{1};
    std::vector<Price> prices;
    std::map<Kind, Price> priceByKind;
    // The references are written in different ways: target and peer as a {"ref": path} or {"id":
    // name} to an object, prefab as a {"template": path}, and definition as a bare path. For peer
    // the loader goes on from the object to its Part.
    engine::Ref<engine::Object> target;
    engine::Ref<Part> peer;
    engine::Ref<engine::Object> prefab;
    std::shared_ptr<Definition> definition;

    // The strings are the keys used in the files. A key that is not described here is an error,
    // not ignored.
    static void Describe(engine::TypeBuilder<Part>& t) {
        t.Field("count", &Part::count)
            .Field("weight", &Part::weight)
            .Field("heavy", &Part::heavy)
            .Field("label", &Part::label)
            .Field("kind", &Part::kind)
            .Field("size", &Part::size)
            .Field("offset", &Part::offset)
            .Field("turn", &Part::turn)
            .Field("tint", &Part::tint)
            .Field("prices", &Part::prices)
            .Field("priceByKind", &Part::priceByKind)
            .Field("target", &Part::target)
            .Field("peer", &Part::peer)
            .Field("prefab", &Part::prefab)
            .Field("definition", &Part::definition);
    }
};

// A field named like the entry's own "type" key.
struct Typed : engine::Component {
    std::string type;
    int count = 0;
    static void Describe(engine::TypeBuilder<Typed>& t) { t.Field("type", &Typed::type).Field("count", &Typed::count); }
};

struct Special : Part {
    int extra = 0;
    // Without Base, the fields of Part would be unknown in a Special entry.
    static void Describe(engine::TypeBuilder<Special>& t) { t.Base<Part>().Field("extra", &Special::extra); }
};

} // namespace fixture

// These names are what files may write for a kind, and an unknown name is answered with this list
// in this order.
GS_ENUM_TRAITS(fixture::Kind, Wheel, Engine, Spoiler);
// Files name a component by its class without the namespace, so this one is written "Part".
GS_REGISTER_TYPE(fixture::Part)
GS_REGISTER_TYPE(fixture::Special)
GS_REGISTER_TYPE(fixture::Typed)
GS_REGISTER_TYPE(fixture::Definition)

namespace {

using engine::AssetDatabase;
using engine::LoadError;
using engine::Object;
using fixture::Part;

// Gives each test a fresh directory with a few templates and one definition. The asset database
// outlives the test, so the constructor redirects it and the destructor undoes that.
class AssetTest : public engine::testing::TestWorld {
protected:
    std::filesystem::path root;
    // Member initialisers run before the constructor body, so this holds the root from before
    // SetRoot changes it.
    std::filesystem::path oldRoot = AssetDatabase::Get().Root();

    AssetTest() {
        // The process id and the test name keep tests that run side by side out of each other's
        // files.
        root = std::filesystem::temp_directory_path() /
               ("gs_assets_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(root / "templates");
        AssetDatabase::Get().SetRoot(root);
        // Tests reuse the same template paths, so a template cached earlier must not stand in for
        // the file written below.
        AssetDatabase::Get().ForgetTemplates();
        // Inside a template, references start at its root: "Hub" is the child, and the empty path
        // in Hub is the Wheel object itself.
        Write("templates/Wheel",
              R"({"name": "Wheel", "components": [{"Part": {"label": "wheel", "target": {"ref": "Hub"}}}],
            "children": [{"name": "Hub", "components": [{"Part": {"label": "hub", "peer": {"ref": ""}}}]}]})");
        // Car nests Wheel under a new name, so later paths say FrontWheel, not Wheel.
        Write("templates/Car", R"({"name": "Car", "components": [{"Part": {"label": "car"}}],
            "children": [{"template": "templates/Wheel", "name": "FrontWheel", "position": [1, 0, 2]}]})");
        Write("Definitions/Money", R"({"Definition": {"guid": "money-1", "color": "#FF8000"}})");
    }
    ~AssetTest() override {
        // The root goes back before the directory is deleted, so the database does not keep
        // pointing at a removed path.
        AssetDatabase::Get().SetRoot(oldRoot);
        AssetDatabase::Get().ForgetTemplates();
        std::filesystem::remove_all(root);
    }
    // Takes the path the way the loader does, without ".json". The stream is a temporary that
    // closes at the end of its statement, so the text is on disk before a test loads it.
    void Write(const std::string& path, const std::string& text) {
        std::filesystem::create_directories((root / path).parent_path());
        std::ofstream(root / (path + ".json")) << text;
    }
    // LoadSceneInto fills a scene that already exists, so each load needs one made first.
    engine::Scene& NewScene() { return world().CreateScene("Test", "Scenes/Test", 3); }
};

TEST_F(AssetTest, ReadsEveryFieldKindAndKeepsDefaultsForTheRest) {
    // Covers both spellings where there are two: a kind as "Engine" and as 102, a map key as a
    // name and as the string "102", an object by path and by id.
    Write("Scenes/Test", R"({"objects": [
        {"name": "Garage", "id": "garage", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2], "layer": "Ignore Raycast",
         "components": [{"Part": {"count": 7, "weight": 2, "heavy": true, "label": "lift", "kind": "Engine",
                         "size": [3, 4], "offset": [0.5, 0, -1], "turn": [0, 180, 0], "tint": [0.1, 0.2, 0.3],
                         "prices": [{"amount": 5}, {"amount": 9, "currency": "Gems"}],
                         "priceByKind": {"Engine": {"amount": 2}, "102": {"amount": 3, "currency": "Gems"}},
                         "target": {"ref": "Garage/Door"}, "peer": {"id": "door"},
                         "prefab": {"template": "templates/Wheel"}, "definition": "Definitions/Money"}}],
         "children": [{"name": "Door", "id": "door", "active": false, "components": [{"Part": {"kind": 102}}]}]}
    ]})");
    engine::Scene& scene = NewScene();
    AssetDatabase::Get().LoadSceneInto("Scenes/Test", scene);
    ASSERT_EQ(scene.RootObjects().size(), 1u);
    Object& garage = *scene.RootObjects()[0];
    EXPECT_EQ(garage.GetTransform().Position(), glm::vec3(1, 2, 3));
    EXPECT_EQ(garage.Layer(), 2);
    const Part& p = *garage.GetComponent<Part>();
    EXPECT_EQ(p.count, 7);
    EXPECT_FLOAT_EQ(p.weight, 2.0f);
    EXPECT_TRUE(p.heavy);
    EXPECT_EQ(p.kind, fixture::Kind::Engine);
    EXPECT_EQ(p.size, glm::vec2(3, 4));
    // A rotation of three numbers is read as angles in degrees: 180 about y turns the forward axis
    // from +z to -z.
    EXPECT_NEAR((p.turn * glm::vec3(0, 0, 1)).z, -1.0f, 1e-5f);
    // Three colour components are enough; alpha is then 1.
    EXPECT_EQ(p.tint, glm::vec4(0.1f, 0.2f, 0.3f, 1.0f));
    ASSERT_EQ(p.prices.size(), 2u);
    EXPECT_EQ(p.prices[0].currency, "Money");
    EXPECT_EQ(p.prices[1].currency, "Gems");
    // "Engine" and "102" end up as two entries keyed by the enum, so the lookups below use its
    // values, not the text.
    ASSERT_EQ(p.priceByKind.size(), 2u);
    EXPECT_EQ(p.priceByKind.at(fixture::Kind::Engine).amount, 2);
    EXPECT_EQ(p.priceByKind.at(fixture::Kind::Spoiler).currency, "Gems");
    Object& door = garage.GetTransform().Find("Door")->GetObject();
    EXPECT_EQ(p.target.Get(), &door);
    // The id belongs to the Door object, but peer is a reference to a Part, so it resolves to the
    // component on that object.
    EXPECT_EQ(p.peer.Get(), door.GetComponent<Part>());
    EXPECT_EQ(door.GetComponent<Part>()->kind, fixture::Kind::Spoiler);
    EXPECT_EQ(door.GetComponent<Part>()->label, "part"); // default from the initialiser
    EXPECT_FALSE(door.ActiveSelf());
    ASSERT_TRUE(p.prefab);
    EXPECT_TRUE(p.prefab->IsTemplate());
    ASSERT_TRUE(p.definition);
    EXPECT_EQ(p.definition->guid, "money-1");
    // "#FF8000" has 0x80 for green, which is 128 of 255.
    EXPECT_NEAR(p.definition->color.g, 128.0f / 255.0f, 1e-6f);
    EXPECT_TRUE(garage.IsLive());
}

TEST_F(AssetTest, AFieldNamedTypeIsAFieldLikeAnyOther) {
    // The text is passed in directly under a template name, so no file is needed. The value is
    // also the path of an asset, yet a string field must keep it as text.
    Object& t = AssetDatabase::Get().LoadTemplateText(
        "templates/Typed",
        R"({"name": "T", "components": [{"Typed": {"count": 2, "type": "Definitions/Money"}}]})");
    const auto& typed = *t.GetComponent<fixture::Typed>();
    EXPECT_EQ(typed.type, "Definitions/Money");
    EXPECT_EQ(typed.count, 2);
}

TEST_F(AssetTest, TemplateInstancesNestTakeOverridesAndPointAtTheirOwnCopies) {
    // Overrides are keyed by the path below the instance: the empty key is its root,
    // "FrontWheel/Hub" an object two levels down. Their components are an object keyed by class,
    // because they change existing components.
    Write("Scenes/Test", R"({"objects": [
        {"template": "templates/Car", "name": "Red", "position": [5, 0, 0],
         "overrides": {"": {"components": {"Part": {"label": "red car"}}},
                       "FrontWheel/Hub": {"active": false, "components": {"Part": {"count": 11}}}}},
        {"template": "templates/Car", "name": "Blue"}
    ]})");
    engine::Scene& scene = NewScene();
    AssetDatabase::Get().LoadSceneInto("Scenes/Test", scene);
    auto roots = scene.RootObjects();
    ASSERT_EQ(roots.size(), 2u);
    Object& red = *roots[0];
    EXPECT_EQ(red.Name(), "Red");
    EXPECT_EQ(red.GetComponent<Part>()->label, "red car");
    Object& wheel = red.GetTransform().Find("FrontWheel")->GetObject();
    Object& hub = red.GetTransform().Find("FrontWheel/Hub")->GetObject();
    // The wheel sits at (1, 0, 2) inside Car and Red at (5, 0, 0), so Position, which includes the
    // parent, gives (6, 0, 2).
    EXPECT_EQ(wheel.GetTransform().Position(), glm::vec3(6, 0, 2));
    EXPECT_EQ(wheel.GetComponent<Part>()->target.Get(), &hub) << "template references point into the copy";
    EXPECT_EQ(hub.GetComponent<Part>()->peer.Get(), wheel.GetComponent<Part>());
    EXPECT_FALSE(hub.ActiveSelf());
    EXPECT_EQ(hub.GetComponent<Part>()->count, 11);
    // Blue comes from the same template after Red was changed; the values of Red here would mean
    // that its overrides had leaked into the template.
    Object& blueHub = roots[1]->GetTransform().Find("FrontWheel/Hub")->GetObject();
    EXPECT_TRUE(blueHub.ActiveSelf());
    EXPECT_EQ(blueHub.GetComponent<Part>()->count, 3);
    EXPECT_EQ(roots[1]->GetComponent<Part>()->label, "car");
}

// An instance adds what its template lacks: components and children of its own (after the
// template's), and children below any object of the template; the template stays as it was.
TEST_F(AssetTest, TemplateInstancesAddComponentsAndChildrenOfTheirOwn) {
    // The path in Hook starts with "Tow", the instance's name in the scene, not with "Car". Cap,
    // added deep inside the template's tree, still reaches the instance root through its id.
    Write("Scenes/Test", R"({"objects": [
        {"template": "templates/Car", "name": "Tow", "id": "tow",
         "components": [{"Typed": {"type": "tow"}}],
         "children": [{"name": "Hook", "components": [{"Part": {"target": {"ref": "Tow/FrontWheel/Hub"}}}]}],
         "overrides": {"FrontWheel/Hub": {"children": [{"name": "Cap", "components": [{"Part": {"peer": {"id": "tow"}}}]}]}}},
        {"template": "templates/Car", "name": "Plain"}
    ]})");
    engine::Scene& scene = NewScene();
    AssetDatabase::Get().LoadSceneInto("Scenes/Test", scene);
    auto roots = scene.RootObjects();
    ASSERT_EQ(roots.size(), 2u);
    Object& tow = *roots[0];
    ASSERT_EQ(tow.Components().size(), 2u);
    EXPECT_EQ(tow.GetComponent<Part>()->label, "car") << "the template's component comes first";
    ASSERT_TRUE(tow.GetComponent<fixture::Typed>());
    EXPECT_EQ(tow.GetComponent<fixture::Typed>()->type, "tow");
    const auto children = tow.GetTransform().Children();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]->GetObject().Name(), "FrontWheel");
    EXPECT_EQ(children[1]->GetObject().Name(), "Hook");
    Object& hub = tow.GetTransform().Find("FrontWheel/Hub")->GetObject();
    EXPECT_EQ(children[1]->GetObject().GetComponent<Part>()->target.Get(), &hub);
    engine::Transform* cap = tow.GetTransform().Find("FrontWheel/Hub/Cap");
    ASSERT_TRUE(cap);
    // The id names the whole instance, so peer resolves to the Part that came from the template.
    EXPECT_EQ(cap->GetObject().GetComponent<Part>()->peer.Get(), tow.GetComponent<Part>());

    // Created after Tow, so components or children added to the shared template would show up
    // here.
    Object& plain = *roots[1];
    EXPECT_FALSE(plain.GetComponent<fixture::Typed>());
    EXPECT_EQ(plain.GetTransform().Children().size(), 1u);
    EXPECT_TRUE(plain.GetTransform().Find("FrontWheel/Hub")->Children().empty());
}

TEST_F(AssetTest, BadFilesFailWithAMessageThatNamesWhereAndLeaveNothingBehind) {
    // The two templates include each other, so the error has to show the whole chain, not just one
    // file.
    Write("templates/Loop", R"({"name": "Loop", "children": [{"template": "templates/Loop2"}]})");
    Write("templates/Loop2", R"({"name": "Loop2", "children": [{"template": "templates/Loop"}]})");
    // Pairs a faulty scene with the fragments its message must contain, all of them. Most are
    // about where the fault is and what is wrong, such as 'A/B' for a nested object. Duplicate map
    // keys are found after conversion: "Engine" and "101" are the same kind, so the second counts
    // as given before.
    struct Case {
        const char* text;
        std::vector<std::string> mentions;
    } cases[] = {
        {R"({"objects": [{"name": "A", )", {"Scenes/Test.json", "malformed JSON"}},
        {R"({"objects": [{"name": "A", "components": [{"Nope": {}}]}]})",
         {"object 'A'", "unknown component type 'Nope'"}},
        {R"({"objects": [{"name": "A", "components": [{"type": "Part", "count": 1}]}]})",
         {"object 'A'", R"(write {"Part": {...}} instead of {"type": "Part", ...})"}},
        {R"({"objects": [{"name": "A", "components": [{"Part": {}, "Typed": {}}]}]})",
         {"object 'A'", "one class name", "'Part', 'Typed'"}},
        {R"({"objects": [{"name": "A", "components": [{"Part": 3}]}]})",
         {"the fields of Part must be an object"}},
        {R"({"objects": [{"name": "A", "components": ["Part"]}]})",
         {R"(is written {"ClassName": {fields}})"}},
        {R"({"objects": [{"template": "templates/Car", "overrides": {"": {"components": [{"Part": {}}]}}}]})",
         {"override ''", "own \"components\" list"}},
        {R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"Part": {"colour": 1}}]}]}]})",
         {"object 'A/B'", "component 'Part'", "unknown field 'colour'"}},
        {R"({"objects": [{"name": "A", "components": [{"Part": {"count": "three"}}]}]})",
         {"field 'count'", "expected a whole number"}},
        {R"({"objects": [{"name": "A", "components": [{"Part": {"kind": "Tyre"}}]}]})",
         {"field 'kind'", "unknown name 'Tyre'", "Wheel, Engine, Spoiler"}},
        {R"({"objects": [{"name": "A", "components": [{"Part": {"target": {"ref": "A/Missing"}}}]}]})",
         {"object 'A'", "field 'target'", "unresolved reference to 'A/Missing'"}},
        {R"({"objects": [{"name": "A", "components": [{"Part": {"peer": {"ref": "B"}}}]}, {"name": "B"}]})",
         {"field 'peer'", "has no"}},
        {R"({"objects": [{"template": "templates/Loop"}]})",
         {"includes itself", "templates/Loop -> templates/Loop2 -> templates/Loop"}},
        {R"({"objects": [{"template": "templates/Absent"}]})", {"templates/Absent.json", "no such file"}},
        {R"({"objects": [{"name": "A", "components": [{"Part": {"definition": "Definitions/None"}}]}]})",
         {"field 'definition'", "Definitions/None"}},
        {R"({"objects": [{"name": "A", "positon": [1, 2, 3]}]})", {"unknown key 'positon'"}},
        {R"({"objects": [{"name": "A", "components": [{"Part": {"priceByKind": {"Tyre": {}}}}]}]})",
         {"field 'priceByKind'", "[Tyre]", "unknown name 'Tyre'"}},
        {R"({"objects": [{"name": "A", "components": [{"Part": {"priceByKind": {"Engine": {}, "101": {}}}}]}]})",
         {"field 'priceByKind'", "given before"}},
        {R"({"objects": [{"name": "A", "components": [{"Part": {"priceByKind": [1]}}]}]})",
         {"field 'priceByKind'", "expected a record of entries by key"}},
        {R"({"objects": [{"template": "templates/Car", "overrides": {"Trunk": {"active": false}}}]})",
         {"override 'Trunk'", "no object 'Trunk'"}},
        {R"({"objects": [{"name": "A"}, {"name": "B", "components": [{"Part": {"tint": "#12"}}]}]})",
         {"object 'B'", "field 'tint'"}},
    };
    for (const auto& c : cases) {
        Write("Scenes/Test", c.text);
        // Counted before the scene is made, as the baseline for the check at the end of the round.
        const size_t objectsBefore = world().ObjectCount();
        engine::Scene& scene = NewScene();
        try {
            AssetDatabase::Get().LoadSceneInto("Scenes/Test", scene);
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "loaded: " << c.text;
        } catch (const LoadError& e) {
            const std::string msg = e.what();
            for (const auto& m : c.mentions) EXPECT_NE(msg.find(m), std::string::npos) << msg << "\n  should mention: " << m;
        }
        // A load that fails part way must take back the objects it had already made.
        EXPECT_TRUE(scene.RootObjects().empty());
        world().UnloadScene(scene);
        // Templates read on the way stay cached; nothing else may remain.
        AssetDatabase::Get().ForgetTemplates();
        for (Object* t : world().TemplateStore().RootObjects()) world().DiscardTemplate(*t);
        // The bound is an upper one because the clean-up may also discard templates that were
        // there at the start of the round.
        EXPECT_LE(world().ObjectCount(), objectsBefore) << c.text;
    }
}

TEST_F(AssetTest, MutatedAndTruncatedFilesNeverCrashTheLoader) {
    // Valid text that uses inheritance, an enum, a list, references by path and id, a nested
    // template and overrides, so that damage can hit many parts of the loader.
    const std::string good = R"({"objects": [
        {"name": "Garage", "id": "g", "position": [1, 2, 3], "components": [{"Special": {"extra": 4, "count": 2,
          "kind": "Engine", "prices": [{"amount": 5}], "target": {"ref": "Garage/Door"}, "prefab": {"template": "templates/Car"}}}],
         "children": [{"name": "Door", "components": [{"Part": {"peer": {"id": "g"}}}]}]},
        {"template": "templates/Car", "name": "Red", "overrides": {"FrontWheel": {"components": {"Part": {"count": 1}}}}}]})";
    // The seed is fixed, so every run produces the same texts and a failure can be repeated.
    std::mt19937 rng(1234);
    // Mostly JSON punctuation, digits and letters from its keywords, so many edits stay close to
    // valid JSON and get past the first characters.
    const std::string alphabet = "{}[]\":,0123456789-.aeZ \\/tnul";
    int loaded = 0, rejected = 0;
    for (int i = 0; i < 600; ++i) {
        std::string text = good;
        if (i % 3 == 0) {
            // A third of the rounds cut the text short. The remainder is below the current size,
            // so at least one character is always lost.
            text.resize(rng() % text.size());
        } else {
            // One to four edits, each a replacement, a removal of up to eight characters or an
            // insertion. At most 32 characters can go, so the text never becomes empty and the
            // remainder by its size stays defined.
            const int edits = 1 + int(rng() % 4);
            for (int e = 0; e < edits; ++e) {
                const size_t at = rng() % text.size();
                switch (rng() % 3) {
                case 0: text[at] = alphabet[rng() % alphabet.size()]; break;
                case 1: text.erase(at, 1 + rng() % 8); break;
                default: text.insert(at, 1, alphabet[rng() % alphabet.size()]); break;
                }
            }
        }
        engine::Scene& scene = NewScene();
        try {
            AssetDatabase::Get().LoadSceneText("mutated.json", text, scene);
            // Some damage is harmless, for instance a changed letter in a name, so loading is a
            // valid outcome too.
            ++loaded;
        } catch (const LoadError&) {
            // Only LoadError is caught; an exception of another type would escape and fail the
            // test.
            ++rejected;
            EXPECT_TRUE(scene.RootObjects().empty());
        }
        world().UnloadScene(scene);
    }
    // Shows that the edits really do damage; otherwise the loop could pass on 600 good texts.
    EXPECT_GT(rejected, 0);
    EXPECT_EQ(loaded + rejected, 600);
}

TEST_F(AssetTest, DerivedTypesReadTheirBaseFieldsAndTypeNamesAreRegistered) {
    Write("Scenes/Test",
          R"({"objects": [{"name": "S", "components": [{"Special": {"extra": 4, "count": 9}}]}]})");
    engine::Scene& scene = NewScene();
    AssetDatabase::Get().LoadSceneInto("Scenes/Test", scene);
    // The entry mixes a field of its own with one from Part; both must land in the same component.
    auto* s = scene.RootObjects()[0]->GetComponent<fixture::Special>();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->extra, 4);
    EXPECT_EQ(s->count, 9);
    EXPECT_EQ(s->TypeName(), "Special");
    EXPECT_TRUE(engine::TypeRegistry::Get<fixture::Special>().IsA(engine::TypeRegistry::Get<Part>()));
}

TEST_F(AssetTest, ScenesLoadAsynchronouslyAndReplaceTheLoadedOnesButNotPersistentObjects) {
    Write("Scenes/One", R"({"objects": [{"name": "First"}]})");
    Write("Scenes/Two", R"({"objects": [{"name": "Second"}]})");
    auto& scenes = engine::SceneManager::Get();
    // Scenes are loaded by their place in this list, counted from 0, so index 2 is "Scenes/One".
    // The first two have no file and are never loaded here.
    scenes.SetBuildList({"Scenes/Start", "Scenes/Unused", "Scenes/One", "Scenes/Two"});
    Object& keeper = Make("Keeper");
    // Has to come before the load, which removes the objects of the scenes it replaces.
    world().DontDestroyOnLoad(keeper);
    auto op = scenes.LoadSceneAsync(2);
    // Asking for a scene only queues the work; the steps below carry it out.
    EXPECT_FALSE(op->isDone);
    int frames = 0;
    // The limit turns a load that never finishes into a failed check instead of an endless loop.
    while (!op->isDone && frames < 10) {
        world().Step();
        ++frames;
    }
    EXPECT_TRUE(op->isDone);
    EXPECT_FALSE(op->failed);
    EXPECT_GE(frames, 1);
    EXPECT_EQ(scenes.ActiveSceneBuildIndex(), 2);
    EXPECT_TRUE(world().FindObject("First"));
    op = scenes.LoadSceneAsync("Scenes/Two");
    while (!op->isDone) world().Step();
    EXPECT_FALSE(world().FindObject("First"));
    EXPECT_TRUE(world().FindObject("Second"));
    EXPECT_TRUE(world().FindObject("Keeper"));
    // The new scene replaced the old one, and Keeper does not add a scene to this list.
    EXPECT_EQ(world().LoadedScenes().size(), 1u);

    // A scene outside the build list fails at once, with no step needed. It is marked done as
    // well, so isDone alone does not mean success.
    auto bad = scenes.LoadSceneAsync("Scenes/NotListed");
    EXPECT_TRUE(bad->isDone);
    EXPECT_TRUE(bad->failed);
}

struct Observable {
    int value = 0;
};
// Offers one member of each sort to the lookup: Level directly, OtherLevel through a function that
// returns a reference, and OnAmount as a callable method.
struct Model : engine::Component {
    Observable Level;
    Observable* other = nullptr;
    int received = 0;
    // Looking up OtherLevel calls this, so other must be set before that.
    Observable& OtherLevel() { return *other; }
    void OnAmount(int v) { received = v; }
    static void Describe(engine::TypeBuilder<Model>& t) {
        t.Member("Level", &Model::Level).Property<&Model::OtherLevel>("OtherLevel").Method<&Model::OnAmount>("OnAmount");
    }
};

TEST(Reflect, MembersAreFoundByNameAndTypeOrAnswerEmpty) {
    Model m;
    Observable elsewhere;
    m.other = &elsewhere;
    const auto& info = engine::TypeRegistry::Get<Model>();
    EXPECT_EQ(engine::FindMember<Observable>(info, &m, "Level"), &m.Level);
    // The address is that of the object the getter refers to, which lies outside the model.
    EXPECT_EQ(engine::FindMember<Observable>(info, &m, "OtherLevel"), &elsewhere);
    // The type has to match as well as the name; a mismatch gives null, not a pointer of the wrong
    // type.
    EXPECT_EQ(engine::FindMember<int>(info, &m, "Level"), nullptr);
    EXPECT_EQ(engine::FindMember<Observable>(info, &m, "Absent"), nullptr);
    auto handler = engine::FindMethod<int>(info, &m, "OnAmount");
    ASSERT_TRUE(handler);
    // The handler is already bound to m, so it takes only the argument.
    handler(42);
    EXPECT_EQ(m.received, 42);
    // The parameter type must match exactly: float is not converted to int, and a data member is
    // not found as a method.
    EXPECT_FALSE(engine::FindMethod<float>(info, &m, "OnAmount"));
    EXPECT_FALSE(engine::FindMethod<int>(info, &m, "Level"));
}

} // namespace

namespace {

// Every real data file, truncated and mutated, is either loaded or rejected with a LoadError.
class RealAssetsTest : public engine::testing::TestWorld {};

TEST_F(RealAssetsTest, MutatedCopiesOfTheGameFilesNeverCrashTheLoader) {
    const std::filesystem::path root = GS_ASSET_DIR;
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    // Without files the loop below would pass without testing anything.
    ASSERT_FALSE(files.empty());
    // Again a fixed seed, though the texts also depend on the order in which the directory lists
    // its files.
    std::mt19937 rng(99);
    const std::string alphabet = "{}[]\":,0123456789-.aeZ \\/tnul";
    for (const auto& file : files) {
        std::ifstream in(file);
        const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (int i = 0; i < 60; ++i) {
            std::string text = good;
            // Half of the rounds cut the text. The + 1 lets the full text through unchanged at
            // times and keeps the remainder defined for an empty file.
            if (i % 2 == 0) text.resize(rng() % (text.size() + 1));
            else
                for (int e = 0; e < 3 && !text.empty(); ++e) text[rng() % text.size()] = alphabet[rng() % alphabet.size()];
            engine::Scene& scene = world().CreateScene("Fuzz", "Scenes/Fuzz", 9);
            try {
                // The same text goes through all three loaders whatever kind of file it came from,
                // so each of them also meets files meant for another. The empty handlers accept a
                // refusal; other exceptions still fail the test.
                AssetDatabase::Get().LoadSceneText(file.string(), text, scene);
            } catch (const LoadError&) {
            }
            try {
                AssetDatabase::Get().LoadAssetText("Fuzz/Asset", text);
            } catch (const LoadError&) {
            }
            try {
                Object& t = AssetDatabase::Get().LoadTemplateText("Fuzz/Template", text);
                // Reached only when the load succeeded; templates live outside the scene, so
                // unloading that would not remove this one.
                world().DiscardTemplate(t);
            } catch (const LoadError&) {
            }
            world().UnloadScene(scene);
            // Clears the name for the next round, since an asset that did load may be registered
            // under it.
            engine::Resources::Remove("Fuzz/Asset");
        }
    }
}

} // namespace
