#pragma once
// Keeps the application ignoring touches for as long as it lives: held by a transition's
// completion, so that nothing is touched while views slide, rise or fade into place.
#include "platform/UIKit/UIApplication.h"

namespace vorn_uikit {

struct IgnoringTouches {
    IgnoringTouches() {
        if (auto* application = UIApplication::existingApplication())
            application->beginIgnoringInteractionEvents();
    }
    ~IgnoringTouches() {
        if (auto* application = UIApplication::existingApplication())
            application->endIgnoringInteractionEvents();
    }
    IgnoringTouches(const IgnoringTouches&) = delete;
    IgnoringTouches& operator=(const IgnoringTouches&) = delete;
};

}  // namespace vorn_uikit
