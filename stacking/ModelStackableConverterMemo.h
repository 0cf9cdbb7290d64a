#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/core/Subscription.h"
#include "engine/core/Transient.h"
#include "foundation/Filter.h"
#include "progression/ALevelNodeContent.h"
#include "progression/LevelDataRecords.h"
#include "reactive/ObservableData.h"
#include "stacking/StackableId.h"
#include "stacking/StationUtil.h"
#include "tween/EZ.h"

namespace engine {
class Object;
class Sprite;
} // namespace engine

namespace game {

class ConvertorBubble;
class IServicePoint;
class Stackable;

// One source of a memo converter's recipe.
struct StackableConverterSourceData {
    // Each kind at most once per converter.
    StackableId sourceId{};
    // Most items of this kind stored on its shelf [Limits: >= 0].
    int stackableCount = 0;
    // The shelf: base, up direction and rotation of the stored column; carriers deliver here.
    engine::Ref<engine::Object> stackSourcePoint;
    // Shown in this source's bubble.
    std::shared_ptr<engine::Sprite> detailSprite;
    // Icon1 or Icon2: a counter bubble; Starter: carrying this kind highlights the converter.
    BubbleRole bubbleRole = BubbleRole::None;
    // Items of this kind used per produced item [Limits: >= 0].
    int resultCount = 0;
    // The bubble never shows its count.
    bool noCounter = false;

    static void Describe(engine::TypeBuilder<StackableConverterSourceData>& t);
};

// A station that assembles a part from several source kinds kept on shelves (a disk and a tire
// into a wheel). It works only while the player stands at it, there is room on the output
// column and the parts point beside it (if any) has a car whose used part is off; deliveries to
// the shelves go on meanwhile, one at a time. Ticked by the stack runner after the simple
// converters.
class ModelStackableConverterMemo : public ALevelNodeContent<StackableConverterLevelData> {
public:
    // Reach around the interaction point for taking results and for running [Limits: >= 0].
    float radius = 1.0f;
    // Reach around each shelf for deliveries [Limits: >= 0].
    float radiusSource = 1.0f;
    // Most items on the output column [Limits: >= 0].
    int capacity = 4;
    engine::Ref<engine::Object> unstackAnchor;
    float unstackStep = 0.5f;
    // Bubbles above the shelves are made from it.
    engine::Ref<ConvertorBubble> bubblePrefab;
    std::vector<StackableConverterSourceData> sources;
    // Where the player stands (the converter itself when not set).
    engine::Ref<engine::Object> interactionPoint;

    // Converting now.
    ObservableData<bool> IsWork{false};
    // Results are waiting, the player carries a starter kind, or a run is in progress.
    ObservableData<bool> CanInteract{false};
    // A conversion run is in progress (paused while the player is away).
    engine::Transient<bool> startProcess;

    // TickTopup, TickWithdraw, TickProcess, TickTrigger.
    void TickUpdate();
    void TickTopup();
    void TickWithdraw();
    void TickProcess();
    void TickTrigger();

    // Whether a run may start or go on: the player carries nothing or only the target kind, the
    // column has room, every shelf holds its share, and the parts point beside it (if any) has
    // a car whose used part is off.
    bool StartProcess();
    // Counts and visibility of the bubbles.
    void CheckBubble();

    bool HaveResult() const { return !_result.empty(); }
    bool IsEmpty() const { return _result.empty(); }
    const std::vector<engine::Ref<Stackable>>& Result() const { return _result; }
    // Source kinds whose shelf holds fewer than their most, in recipe order.
    std::vector<StackableId> GetNeed() const;
    // Items on the shelf of `id`; 0 for a kind that is not a source.
    int GetSourceStackCount(StackableId id) const;
    // A delivery is flying to a shelf.
    bool InAnim() const { return _inAnim; }
    // One per source with Icon1 or Icon2, in recipe order.
    const std::vector<engine::Ref<ConvertorBubble>>& Bubbles() const { return _convBubbles; }
    // The parts point beside it: the first one on the parent object or below; null if none.
    IServicePoint* ServicePoint() const;
    // Returns every stored and produced item (and one on its way to a shelf) to its pool, forgets
    // the shelves and destroys the bubbles.
    void Clear();

    // Every enabled memo converter.
    static ::game::Filter<ModelStackableConverterMemo>& Filter();

    static void Describe(engine::TypeBuilder<ModelStackableConverterMemo>& t);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Shelf {
        // Index of its source in `sources`.
        size_t source = 0;
        std::vector<engine::Ref<Stackable>> items;
    };

    bool CanProduce();
    void OnLevel(const int& level);
    void Deliver(Shelf& shelf, Stackable& item);
    void Land(size_t shelfIndex, Stackable& item);
    glm::vec3 ShelfSlot(const Shelf& shelf, const Stackable& item) const;
    void FindServicePoint();

    engine::Transient<std::vector<Shelf>> _sourceStacks;
    engine::Transient<std::vector<engine::Ref<Stackable>>> _result;
    engine::Transient<std::vector<engine::Ref<ConvertorBubble>>> _convBubbles;
    // The kinds whose carrying highlights the converter.
    engine::Transient<std::vector<StackableId>> _starters;
    engine::Transient<engine::Ref<engine::Component>> _servicePointComponent;
    engine::Transient<IServicePoint*> _servicePoint;
    engine::Transient<engine::Ref<Stackable>> _delivery;
    engine::Transient<EZ> _deliveryTween;
    engine::Transient<float> _timer;
    engine::Transient<bool> _inAnim;
    engine::Subscription _onLevel;
    engine::Transient<StationUtil::TargetCheck> _target;
};

} // namespace game
