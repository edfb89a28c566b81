#pragma once
// One slice of an inspector's pane: a view controller that edits some property of those
// inspected objects it finds appropriate. Subclasses say which objects those are and update
// their view from them.
#include <functional>

#include "platform/UIKit/UIViewController.h"

class YJIInspector;

class YJIInspectorSlice : public UIViewController {
    VORN_DECLARE_CLASS(YJIInspectorSlice)
public:
    using UIViewController::UIViewController;

    // The inspector of the pane holding the slice; not owned, cleared by the inspector.
    YJIInspector* inspector() const { return _inspector; }
    void setInspector(YJIInspector* inspector) { _inspector = inspector; }

    // The inspected objects the slice finds appropriate, in order.
    Ref<NSArray> appropriateObjectsForInspection();
    void eachAppropriateObjectForInspection(const std::function<void(NSObject*)>& action);
    virtual bool isAppropriateForInspectedObject(NSObject* object);
    virtual void updateInterfaceFromInspectedObjects(NSUInteger) {}

private:
    YJIInspector* _inspector = nullptr;
};
