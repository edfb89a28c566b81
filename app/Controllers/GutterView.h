#pragma once
// An image that can act as a touch target: it highlights while touched and, when the touch
// ends on it, sends its action to its target with itself as the argument.
#include "platform/UIKit/UIImageView.h"

class GutterView : public UIImageView {
    VORN_DECLARE_CLASS(GutterView)
public:
    using UIImageView::UIImageView;

    SEL action() const { return _action; }
    void setAction(SEL action) { _action = action; }
    NSObject* target() const { return _target.get(); }
    void setTarget(NSObject* target) { _target = target; }

    void touchesBegan_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesEnded_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesCancelled_withEvent(NSSet* touches, UIEvent* event) override;

private:
    SEL _action;
    Ref<NSObject> _target;
};
