#pragma once
// The alert on screen in the alerts' window, or null.
#include "platform/UIKit/AlertPresenter.h"
#include "platform/UIKit/UIAlertView.h"

namespace vorn_test {

inline UIAlertView* shownAlert() {
    UIWindow* alerts = vorn_uikit::AlertPresenter::shared().window();
    if (!alerts)
        return nullptr;
    Ref<NSArray> subviews = alerts->subviews();
    for (const auto& view : *subviews)
        if (auto* alert = cast<UIAlertView>(view.get()))
            return alert;
    return nullptr;
}

}  // namespace vorn_test
