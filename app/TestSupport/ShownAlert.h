#pragma once
// The alert on screen in the alerts' window, or null; with visibleOnly, one that is also visible
// (an alert fading out stays in the window for a moment).
#include "platform/UIKit/AlertPresenter.h"
#include "platform/UIKit/UIAlertView.h"

namespace vorn_test {

inline UIAlertView* shownAlert(bool visibleOnly = false) {
    UIWindow* alerts = vorn_uikit::AlertPresenter::shared().window();
    if (!alerts)
        return nullptr;
    Ref<NSArray> subviews = alerts->subviews();
    for (const auto& view : *subviews)
        if (auto* alert = cast<UIAlertView>(view.get()); alert && (!visibleOnly || alert->isVisible()))
            return alert;
    return nullptr;
}

}  // namespace vorn_test
