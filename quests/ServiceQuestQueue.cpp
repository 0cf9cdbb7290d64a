/*
 * Runs a list of quests one after another, with the persisted progress index deciding which one is
 * current. Creation gathers the quests, restores the index and starts that quest; from then on
 * Tick, in each pre-update pass, refreshes the window and the guidance and checks whether the
 * quest is done. CompleteQuest closes the current quest, advances the index and starts the next
 * one, at once or after a delay. While no quest is current, Tick, CompleteQuest and LookTarget do
 * nothing.
 */
#include "quests/ServiceQuestQueue.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/reflect/Reflect.h"
#include "foundation/Helper.h"
#include "foundation/Locator.h"
#include "foundation/LoopUtil.h"
#include "quests/AQuestCount.h"
#include "quests/IAnalytics.h"
#include "quests/IArrowSystem.h"
#include "quests/IQuestEventHandler.h"
#include "quests/IUIQuestQueue.h"
#include "reactive/ObservableUtils.h"
#include "stacking/ICamera.h"
#include "stacking/ISound.h"

GS_REGISTER_TYPE(game::ServiceQuestQueue)

namespace game {

void ServiceQuestQueue::Describe(engine::TypeBuilder<ServiceQuestQueue>& t) {
    t.Base<ModelBehaviour>().Member("QuestProgress", &ServiceQuestQueue::_questProgress);
}

namespace {
// Depth first, an object's own quests before those of its children. An inactive object cuts off
// its whole subtree, but the root is exempt, so the queue's own object is searched even while it
// is inactive.
void CollectQuests(engine::Object& o, std::vector<AQuest*>& out, bool root) {
    if (!root && !o.ActiveInHierarchy()) return;
    std::vector<AQuest*> here;
    o.GetComponents(here);
    out.insert(out.end(), here.begin(), here.end());
    for (engine::Transform* child : o.GetTransform().Children()) CollectQuests(child->GetObject(), out, false);
}
} // namespace

void ServiceQuestQueue::OnCreate() {
    Locator::Single<IQuestQueue>().Attach(this);
    std::vector<AQuest*> found;
    CollectQuests(GetObject(), found, true);
    // Ordered by each quest object's place among its siblings; ties keep the depth-first order.
    std::stable_sort(found.begin(), found.end(),
                     [](AQuest* a, AQuest* b) { return a->GetObject().SiblingIndex() < b->GetObject().SiblingIndex(); });
    _quests.assign(found.begin(), found.end());
    // Past the last quest is the same as all done; nothing before the first.
    const int count = int(_quests.size());
    // Must come after _quests is filled and before StartQuest reads the index. With 5 quests, a
    // stored 7 becomes 5, which StartQuest treats as nothing left to run.
    ObservableUtils::ConnectPref(_questProgress, "QuestProgress", 0,
                                 [count](int step) { return std::clamp(step, 0, count); });
    StartQuest();
    LoopUtil::SubscribePreUpdate(engine::Action::Bind<&ServiceQuestQueue::Tick>(this), _tick);
}

void ServiceQuestQueue::OnDestroy() {
    // The delayed start holds a raw pointer to this queue, so it must be cancelled before the
    // queue goes away.
    _nextStart.Clear();
    if (auto* ui = Locator::Resolve<IUIQuestQueue>()) ui->Visible().SetValue(false);
    Locator::Single<IQuestQueue>().Detach(this);
}

// Makes the quest at the progress index current and shows it. An index past the end leaves
// _current as it was, which is empty after CompleteQuest, so the queue then idles. Enter runs
// last, when the camera and the window are already set up for the quest.
void ServiceQuestQueue::StartQuest() {
    const int index = _questProgress.Value();
    if (index < 0 || index >= int(_quests.size())) return;
    AQuest* quest = _quests[size_t(index)].Get();
    if (!quest) return;
    _current = quest;
    if (CameraState* cam = quest->Camera())
        if (auto* camera = Locator::Resolve<ICamera>()) camera->Look(*cam);
    if (auto* ui = Locator::Resolve<IUIQuestQueue>()) {
        ui->ClaimVisible().SetValue(false);
        ui->Visible().SetValue(quest->showWindow);
        ui->Title().SetValue(quest->message);
        ui->Icon().SetValue(quest->icon);
        ui->Bounce().Invoke();
        auto* counted = dynamic_cast<AQuestCount*>(quest);
        ui->ProgressVisible().SetValue(counted && counted->ShowProgress());
    }
    // No real count is expected to equal -1/-1, so the first Tick of a counting quest writes its
    // label even if the numbers match those of the previous quest.
    _shownCount = glm::ivec2(-1);
    quest->Enter();
}

// Progress is refreshed before Done is asked, so a quest that finishes in this frame still shows
// its final count. For 3 of 4 the bar gets 0.75 and the label "3/4".
void ServiceQuestQueue::Tick() {
    AQuest* quest = _current.Get();
    if (!quest) return;
    auto* ui = Locator::Resolve<IUIQuestQueue>();
    if (auto* counted = dynamic_cast<AQuestCount*>(quest); counted && ui) {
        const float progress = float(counted->Current()) / float(counted->Target());
        const float before = ui->Progress().Value();
        ui->Progress().SetValue(progress);
        // The label only changes with the numbers; formatting it every frame would allocate.
        const glm::ivec2 count(counted->Current(), counted->Target());
        if (count != _shownCount || ui->ProgressLabel().Value().empty()) {
            _shownCount = count;
            ui->ProgressLabel().SetValue(Helper::Format("{0}/{1}", count.x, count.y));
        }
        // An exact comparison is enough: unchanged counts give the same quotient, so the window
        // bounces only when the progress moves.
        if (progress != before) ui->Bounce().Invoke();
    }
    const bool done = quest->Done();
    auto* arrows = Locator::Resolve<IArrowSystem>();
    // Without autoClaim this branch repeats each frame until CompleteQuest is called, which relies
    // on Remove being harmless when repeated.
    if (done) {
        if (ui) ui->ClaimVisible().SetValue(true);
        if (arrows) {
            arrows->Remove(quest->GuideTargets());
            if (engine::Object* p = _pointer.Get()) arrows->RemovePointer(*p);
        }
        _pointer.Reset();
        if (quest->autoClaim) CompleteQuest(true);
    } else {
        if (ui) ui->ClaimVisible().SetValue(false);
        if (arrows) {
            arrows->Add(quest->GuideTargets());
            engine::Object* p = quest->GuidePointer();
            // The quest may switch its pointer target while it runs. The old target is released
            // first, since AddPointer alone would leave its pointer standing.
            if (engine::Object* old = _pointer.Get(); old && old != p) arrows->RemovePointer(*old);
            if (p) arrows->AddPointer(*p);
            // Remembered so that later removal hits the object that was really marked, whatever
            // GuidePointer returns by then.
            _pointer = p;
        }
    }
}

// With automatic set, the next quest starts within this call; otherwise it starts after one
// second. During that second _current is empty, so a repeated call returns early and cannot skip a
// quest.
void ServiceQuestQueue::CompleteQuest(bool automatic) {
    AQuest* quest = _current.Get();
    if (!quest) return; // nothing is current (between quests, or after the last one)
    if (auto* ui = Locator::Resolve<IUIQuestQueue>()) ui->Visible().SetValue(false);
    // The next quest starts with none of this one's guidance.
    if (auto* arrows = Locator::Resolve<IArrowSystem>()) {
        arrows->Remove(quest->GuideTargets());
        if (engine::Object* p = _pointer.Get()) arrows->RemovePointer(*p);
    }
    _pointer.Reset();
    quest->Exit();
    const int step = _questProgress.Value();
    if (auto* analytics = Locator::Resolve<IAnalytics>()) analytics->QuestCompleted(step, quest->analyticsName);
    // Rewards that complete themselves are no achievement of the player's.
    if (quest->showWindow)
        if (auto* sound = Locator::Resolve<ISound>()) sound->Play(SoundId::QuestComplete);
    // Uses the step read before the analytics call, so the reported index is that of the finished
    // quest, not the next one.
    _questProgress.SetValue(step + 1);
    // Must precede StartQuest, which sets _current; clearing it afterwards would drop the quest
    // just started.
    _current.Reset();
    if (automatic) {
        StartQuest();
    } else {
        _nextStart.Clear();
        ServiceQuestQueue* self = this;
        _nextStart = EZ::Spawn().Delay(1.0f).Call([self](EZData) { self->StartQuest(); });
    }
}

void ServiceQuestQueue::LookTarget() {
    AQuest* quest = _current.Get();
    if (!quest) return;
    if (CameraState* cam = quest->Camera())
        if (auto* camera = Locator::Resolve<ICamera>()) camera->Look(*cam);
}

void ServiceQuestQueue::PushEventOfType(std::type_index type, const void* payload) {
    // A dynamic_cast of null yields null, so events are dropped when no quest is current, just as
    // for quests that do not handle events.
    if (auto* handler = dynamic_cast<IQuestEventHandlerBase*>(_current.Get())) handler->TryPushEvent(type, payload);
}

} // namespace game
