// The customer yard drawn by the OpenGL renderer into an offscreen window from the game's camera
// angle: a tow truck hopping a car down onto its spot, and an owner paying at the cashier. Written
// to the test folder for people to look at (docs/yard_truck_drop.png and docs/cashier_payment.png
// are copies).
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <imgui.h>

#include "cars/ITowTruckSpawner.h"
#include "cars/ModelTowTruck.h"
#include "cars/STowTruckStates.h"
#include "cars/ServiceTowTruckRunner.h"
#include "cars/TowTruckPaths.h"
#include "engine/core/Scene.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/ImGuiBridge.h"
#include "engine/render/Light.h"
#include "engine/render/PixelImage.h"
#include "engine/render/Renderer.h"
#include "tests/cars/CustomerYard.h"

// Mesa's software rasteriser keeps a few allocations it never frees; they are the driver's.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer finds this hook by its unmangled C name and reads one suppression a line, each
    // matched against the module, function and source names in a leak's stack, with * as wildcard.
    return "leak:*_dri.so\nleak:libLLVM*\nleak:libEGL_mesa*\nleak:libgallium*\nleak:libglapi*\n";
}

namespace game::testing {

namespace {

// Lets the world hold the window as one of its systems: the World& argument is ignored and only
// the options reach the window.
struct PictureWindow {
    PictureWindow(engine::World&, const engine::WindowOptions& options) : window(options) {}
    engine::Window window;
};

class CarRoadPicture : public CustomerYard {
protected:
    // These three stay null when SetUp skips; the test bodies, which use them unchecked, do not
    // run then.
    engine::Renderer* renderer = nullptr;
    engine::Object* eye = nullptr;
    engine::Camera* camera = nullptr;

    void SetUp() override {
        engine::Screen::ResetForTests();
        // The last argument 0 keeps a driver already set in the environment, so a run can choose
        // another one.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        engine::Window* window = nullptr;
        try {
            engine::WindowOptions options;
            options.hidden = true;
            window = &world().AddSystem<PictureWindow>(options).window;
        } catch (const engine::WindowError& e) {
            // Skipping returns from SetUp at once, so nothing below runs without a window, but
            // TearDown is still called.
            GTEST_SKIP() << "no OpenGL window here, so the yard is not drawn: " << e.what();
        }
        renderer = &world().AddSystem<engine::Renderer>(std::make_unique<engine::GlRenderBackend>(*window));
        auto& assets = engine::AssetDatabase::Get();
        world().Instantiate(assets.LoadTemplate("templates/services/TowTruckSpawner"));
        // A floor, the yard's spot and the cashier's desk to see.
        engine::Scene& scene = world().CreateScene("Picture", "Scenes/Picture", 3);
        // Each box is 0.2 thick and centred at -0.1, which puts its top at the object's own
        // height: the floor's at 0, the road's at 0.005, just enough to keep the two surfaces from
        // flickering through each other.
        assets.LoadSceneText("Picture.json", R"({"name": "Picture", "objects": [
            {"name": "Floor", "components": [{"MeshFilter": {"kind": "Box", "size": [60, 0.2, 60], "center": [0, -0.1, 0]}},
                                             {"MeshRenderer": {"materials": ["#90A4AE"], "castShadow": false}}]},
            {"name": "Road", "position": [0, 0.005, -15], "components": [{"MeshFilter": {"kind": "Box", "size": [60, 0.2, 4], "center": [0, -0.1, 0]}},
                                             {"MeshRenderer": {"materials": ["#546E7A"], "castShadow": false}}]}]})",
                             scene);
        world()
            .Instantiate(assets.LoadTemplate("templates/stations/UsedSpot"))
            .GetTransform()
            .SetPosition({0, 0, -10});
        engine::Object& desk = world().Instantiate(assets.LoadTemplate("templates/stations/CashierDesk"));
        desk.GetTransform().SetPosition(kDesk + glm::vec3(0, 0, 0.6f));
        Make("Sun").GetTransform().SetEulerAngles({60.0f, -30.0f, 0.0f});
        world().FindObject("Sun")->AddComponent<engine::Light>();
        eye = &Make("Camera");
        camera = &eye->AddComponent<engine::Camera>();
        camera->fieldOfView = 40.0f;
    }
    void TearDown() override {
        // After a skipped SetUp there may be no context. When there is one, the bridge is told
        // while it still exists.
        if (ImGui::GetCurrentContext()) {
            engine::ImGuiBridge::ContextDestroying();
            ImGui::DestroyContext();
        }
    }

    // The game's camera angle (tilted down 50 degrees), `distance` back from `target`.
    void Look(const glm::vec3& target, float distance) {
        const glm::vec3 look =
            glm::normalize(glm::vec3(0, -std::sin(glm::radians(50.0f)), std::cos(glm::radians(50.0f))));
        // Backing off along the view direction keeps the target centred: 24 from (-1, 0, -11) puts
        // the eye at about (-1, 18.4, -26.4).
        eye->GetTransform().SetPosition(target - look * distance);
        eye->GetTransform().LookAt(target);
    }

    // Returns the path of the written picture, in GS_TEST_BINARY_DIR or else the system's
    // temporary folder. The world moves on by one frame in the process.
    std::string Shoot(const char* name) {
        const char* dir = std::getenv("GS_TEST_BINARY_DIR");
        const std::string path =
            (std::filesystem::path(dir ? dir : std::filesystem::temp_directory_path().string()) / name)
                .string();
        // The request only takes effect when a frame is drawn, so the step must follow it before a
        // caller reads the file.
        renderer->RequestScreenshot(path);
        StepFrames(1);
        return path;
    }
};

TEST_F(CarRoadPicture, TruckHopsTheCarDownOntoItsSpot) {
    engine::Object& r = Make("Route");
    auto& route = r.AddComponent<TowTruckPaths>();
    // Makes a straight path of three knots, the middle one halfway: Enter runs through x = -40,
    // -20.5 and -1.
    auto path = [&](const char* name, glm::vec3 from, glm::vec3 to) -> engine::SplinePath& {
        auto& p = Make(name, &r).AddComponent<engine::SplinePath>();
        p.SetLocalSpline(engine::Spline({{from}, {(from + to) * 0.5f}, {to}}));
        return p;
    };
    // Enter ends at the very point where Exit begins, so the truck does not jump between them.
    route.splineEnter = &path("Enter", {-40, 0, -15}, {-1, 0, -15});
    route.splineExit = &path("Exit", {-1, 0, -15}, {40, 0, -15});
    engine::Object& runner = Make("Runner");
    // Inactive while it is set up, so that maxCount is already 0 when the runner is enabled; the
    // truck in the picture is spawned by hand below.
    runner.SetActive(false);
    runner.AddComponent<ServiceTowTruckRunner>().maxCount = 0;
    runner.SetActive(true);
    ModelTowTruck& truck = *Locator::Resolve<ITowTruckSpawner>()->Spawn();
    truck.Init(route);
    ASSERT_TRUE(StepUntil([&] { return truck.HoppingCar() != nullptr; }, 20));
    // Nine frames into the hop, and a tenth inside Shoot, catch the car clear of both ends.
    StepFrames(9);
    // Asked again because HoppingCar is null outside a hop; the check below proves the car has not
    // landed yet.
    ModelCar* car = truck.HoppingCar();
    ASSERT_NE(car, nullptr);
    Look({-1, 0, -11}, 24.0f);
    const std::string shot = Shoot("yard_truck_drop.png");
    engine::PixelImage image;
    ASSERT_TRUE(engine::ReadPng(shot, image)) << shot;
    // The car is in the air, between the bed and the spot.
    EXPECT_GT(car->GetTransform().Position().y, 0.3f);
}

TEST_F(CarRoadPicture, OwnerPaysAtTheCashier) {
    // The player is at the desk from the start, so the key handover needs no hired cashier.
    player->GetTransform().SetPosition(kDesk + glm::vec3(0, 0, -1.0f));
    ModelCar& car = DropCar(*used);
    StepFrames(1);
    ModelCarCustomer* customer = CustomerOf(car);
    // The car is put up for sale only once its customer has settled at the waiting area.
    ASSERT_TRUE(StepUntil([&] { return StateOf(customer) == "SCarCustomerIdle"; }, 20));
    Serviced(*used, *fixed);
    ASSERT_TRUE(StepUntil([&] { return StateOf(customer) == "SCarCustomerGiveMoney"; }, 30));
    // Twelve frames let the payment get under way before the picture is taken.
    StepFrames(12);
    Look(cashierPoint->GetTransform().Position() + glm::vec3(0.8f, 0.5f, 1.2f), 15.0f);
    const std::string shot = Shoot("cashier_payment.png");
    engine::PixelImage image;
    // The picture is for people to judge; the test itself asks only that the file reads back as a
    // PNG.
    ASSERT_TRUE(engine::ReadPng(shot, image)) << shot;
}

} // namespace

} // namespace game::testing
