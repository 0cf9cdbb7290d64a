/*
 * Gives view tests a model object with one child view, put together from component text and
 * instantiated the way scene data is. A test passes the view's components to Build, steps the
 * world so that they bind, and then sets observables on `model` or lets emitters call its
 * handlers. Data and model meet only through the names given in Describe.
 */
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Sprite.h"
#include "reactive/ModelBehaviour.h"
#include "reactive/Signals.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TestWorld.h"

namespace test {

// A model with one observable of each kind the views show, and handlers for the emitters.
struct ModelViews : game::ModelBehaviour {
    game::ObservableData<bool> Flag;
    game::ObservableData<float> Amount;
    game::ObservableData<int> Count;
    game::ObservableData<std::string> Label;
    game::ObservableData<glm::vec4> Tint{glm::vec4(1.0f)};
    game::ObservableData<std::shared_ptr<engine::Sprite>> Icon;
    game::ObservableData<std::shared_ptr<engine::Mesh>> Shape;
    game::ObservableData<std::shared_ptr<engine::Material>> Paint;
    game::ObservableData<engine::Ref<engine::Object>> Target;
    // Carries no value, so a subscriber hears nothing until Invoke is called.
    game::ObservableChannel Ping;

    int clicks = 0;
    // Kept in call order, so that a test can compare the whole sequence sent.
    std::vector<float> slides;
    void BtnClick(game::SignalClick) { ++clicks; }
    void OnSlide(game::SignalSlider s) { slides.push_back(s.Value); }

    // "property" and "method" in component data refer to these strings; a member left out here
    // cannot be found by a view. The type is registered in a source file and not in this header.
    static void Describe(engine::TypeBuilder<ModelViews>& t) {
        t.Base<game::ModelBehaviour>()
            .Member("Flag", &ModelViews::Flag)
            .Member("Amount", &ModelViews::Amount)
            .Member("Count", &ModelViews::Count)
            .Member("Label", &ModelViews::Label)
            .Member("Tint", &ModelViews::Tint)
            .Member("Icon", &ModelViews::Icon)
            .Member("Shape", &ModelViews::Shape)
            .Member("Paint", &ModelViews::Paint)
            .Member("Target", &ModelViews::Target)
            .Member("Ping", &ModelViews::Ping)
            .Method<&ModelViews::BtnClick>("BtnClick")
            .Method<&ModelViews::OnSlide>("OnSlide");
    }
};

// Builds a model with one view object below it from data, as a scene would.
class ViewFixture : public engine::testing::TestWorld {
protected:
    // The counter in the template names restarts with each fixture, so "templates/View1" returns
    // in the next test and must not bring the earlier text along.
    ViewFixture() { engine::AssetDatabase::Get().ForgetTemplates(); }
    ~ViewFixture() override { engine::AssetDatabase::Get().ForgetTemplates(); }

    // `components` is the view object's component list, without the brackets; `modelComponents`
    // go on the model's object after the model.
    engine::Object& Build(const std::string& components, const std::string& modelComponents = "") {
        // The comma before `modelComponents` is added only when there are some, since a trailing
        // comma is not valid JSON.
        const std::string text = R"({"name": "Model", "components": [{"ModelViews": {}})" +
                                 (modelComponents.empty() ? "" : ", " + modelComponents) +
                                 R"(], "children": [{"name": "View", "components": [)" + components + "]}]}";
        // A new name for each call lets one test build several different views.
        engine::Object& tpl =
            engine::AssetDatabase::Get().LoadTemplateText("templates/View" + std::to_string(++_built), text);
        engine::Object& root = world().Instantiate(tpl);
        // Always the model of the latest Build; a test that needs an earlier one has to save the
        // pointer first.
        model = root.GetComponent<ModelViews>();
        return root.GetTransform().Find("View")->GetObject();
    }

    ModelViews* model = nullptr;

private:
    int _built = 0;
};

using engine::testing::LogCapture;

} // namespace test
