#pragma once
// A picture on the option wheel and the value it stands for.
#include <mutex>

#include "platform/UIKit/UIButton.h"

class YJIInspectorOptionWheelItem : public UIButton {
    VORN_DECLARE_CLASS(YJIInspectorOptionWheelItem)
public:
    using UIButton::UIButton;

    Ref<NSObject> value() const {
        std::lock_guard lock(_valueLock);
        return _value;
    }
    void setValue(NSObject* value) {
        std::lock_guard lock(_valueLock);
        _value = value;
    }

private:
    mutable std::mutex _valueLock;
    Ref<NSObject> _value;
};
