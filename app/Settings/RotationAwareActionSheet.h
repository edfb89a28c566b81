#pragma once
// An action sheet that, on the tablet, shows itself again in its view after the device turns, so
// that it stays attached to what it was shown over. Its delegate sees neither the dismissal nor
// the new showing. On the phone it is a plain action sheet.
#include "platform/UIKit/UIActionSheet.h"

class NSNotification;

class RotationAwareActionSheet : public UIActionSheet {
    VORN_DECLARE_CLASS(RotationAwareActionSheet)
public:
    using UIActionSheet::UIActionSheet;
    ~RotationAwareActionSheet() override;

    // Shows the sheet in the view (not held) and starts following the device's turns.
    void showInView(UIView* view);
    bool isObservingOrientationNotifications() const { return _observingOrientationNotifications; }

private:
    void startObservingOrientationNotifications();
    void stopObservingOrientationNotifications();
    void deviceOrientationDidChange(NSNotification* notification);

    UIView* _nonRetainedParentView = nullptr;
    bool _observingOrientationNotifications = false;
};
