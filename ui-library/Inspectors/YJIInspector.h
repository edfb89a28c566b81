#pragma once
// The inspector as its slices see it: the objects it inspects, the slices of its pane, and the
// notices around a change that a slice makes to the inspected objects. The popover, the panes'
// navigation and the delegate come with the full inspector.
#include <vector>

#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSString.h"

class YJIInspectorSlice;

inline constexpr NSString* YJIInspectorWillBeginChangingInspectedObjectsNotification =
    NS("YJIInspectorWillBeginChangingInspectedObjectsNotification");
inline constexpr NSString* YJIInspectorDidEndChangingInspectedObjectsNotification =
    NS("YJIInspectorDidEndChangingInspectedObjectsNotification");

// Why the slices update: the inspected objects changed through a slice.
inline constexpr NSUInteger YJIInspectorUpdateReasonObjectsEdited = 1;

class YJIInspector : public NSObject {
    VORN_DECLARE_CLASS(YJIInspector)
public:
    ~YJIInspector() override;

    NSArray* inspectedObjects() const { return _inspectedObjects; }
    // Updates every slice from the new objects.
    void inspectObjects(NSArray* objects);

    // The slices of the main pane, in order; the inspector owns them and is their inspector.
    const std::vector<Ref<YJIInspectorSlice>>& slices() const { return _slices; }
    void addSlice(YJIInspectorSlice* slice);

    // Posts the will-begin notice with the inspector.
    void willBeginChangingInspectedObjects();
    // Posts the did-end notice, then updates the slices with reason 1.
    void didEndChangingInspectedObjects();
    void updateInterfaceFromInspectedObjects(NSUInteger reason);

private:
    Ref<NSArray> _inspectedObjects = NSArray::array();
    std::vector<Ref<YJIInspectorSlice>> _slices;
};
