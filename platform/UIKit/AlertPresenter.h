#pragma once
// Where alerts show: one dimmed window above every other, made for the first alert and put away
// after the last, key while it shows. Alerts stack: a new one covers the one below, which shows
// again when the new one goes. The presenter holds what it shows, so an alert lives until it is
// dismissed. When the application goes to the background, the system cancels what shows. While
// the keyboard stands in the alerts' window, the alerts rise above it.
#include <functional>
#include <vector>

#include "platform/UIKit/UIWindow.h"

class UIAlertView;

namespace vorn_uikit {

class AlertPresenter {
public:
    static AlertPresenter& shared();

    // The alert comes to the top, centred in the window.
    void show(UIAlertView* alert);
    bool isShown(const UIAlertView* alert) const;
    // Takes the alert off the stack at once; it fades out when animated, the one below shows
    // again, and `gone` runs when it has left the window (at once when not animated).
    void remove(UIAlertView* alert, bool animated, std::function<void()> gone);

    UIWindow* window() const { return _window.get(); }

private:
    AlertPresenter() = default;
    void makeWindow();
    void putWindowAway();
    void cancelAll();
    // Centred in the window, above the keyboard when it shows there.
    void place(UIAlertView* alert);

    std::vector<Ref<UIAlertView>> _stack;
    Ref<UIWindow> _window;
    Ref<UIWindow> _previousKeyWindow;
};

}  // namespace vorn_uikit
