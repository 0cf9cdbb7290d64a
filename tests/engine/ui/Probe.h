/*
 * A component that takes down, up, click and move events from the UI and writes them down, so that
 * tests can compare the exact order of calls across several elements.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/UiEventSystem.h"

namespace engine::testing {

// Records every pointer callback as "<tag>.<event>" into a shared log.
class Probe : public Component,
              public IPointerDownHandler,
              public IPointerUpHandler,
              public IPointerClickHandler,
              public IPointerMoveHandler {
public:
    Probe(std::string tag, std::vector<std::string>& log) : tag(std::move(tag)), log(&log) {}

    std::string tag;
    // Not owned: the vector passed in must outlive the last callback.
    std::vector<std::string>* log;
    UiPointerData last;

    void OnPointerDown(const UiPointerData& e) override { Record("down", e); }
    void OnPointerUp(const UiPointerData& e) override { Record("up", e); }
    void OnPointerClick(const UiPointerData& e) override { Record("click", e); }
    void OnPointerMove(const UiPointerData& e) override { Record("move", e); }

private:
    void Record(const char* what, const UiPointerData& e) {
        // Keeps only the newest event, for checks on details the log leaves out.
        last = e;
        log->push_back(tag + "." + what);
    }
};

} // namespace engine::testing
