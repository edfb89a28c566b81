#pragma once
// The inspector: a navigation stack of panes in a popover that edits the selected objects. It
// hands the objects to its panes, titles them, sizes the popover for the pane on top, shows and
// closes the popover through the application controller's popover arbitration, posts notices
// around every change made through it, and keeps a popover with the keyboard up from closing
// at the first tap outside. Asking it to inspect while it shows closes it instead.
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSString.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UIPopoverController.h"

class YJIInspector;
class YJIInspectorPane;
class YJIStackedSlicesInspectorPane;

inline constexpr NSString* YJIInspectorDidPresentNotification = NS("YJIInspectorDidPresentNotification");
inline constexpr NSString* YJIInspectorWillBeginChangingInspectedObjectsNotification =
    NS("YJIInspectorWillBeginChangingInspectedObjectsNotification");
inline constexpr NSString* YJIInspectorDidEndChangingInspectedObjectsNotification =
    NS("YJIInspectorDidEndChangingInspectedObjectsNotification");

// Why the inspector, its panes and slices update.
using YJIInspectorUpdateReason = NSUInteger;
// The objects were set, a pane is about to appear, or the slice set changed.
inline constexpr YJIInspectorUpdateReason YJIInspectorUpdateReasonDefault = 0;
// A change made through the inspector has just ended.
inline constexpr YJIInspectorUpdateReason YJIInspectorUpdateReasonObjectsEdited = 1;

// The width of inspector content: popover, panes, slices and segments.
inline constexpr CGFloat YJIInspectorContentWidth = 320;

// Every operation is optional; the defaults answer as a delegate that lacks them.
class YJIInspectorDelegate {
public:
    virtual ~YJIInspectorDelegate() = default;
    // Null lets the pane's own title stand.
    virtual Ref<NSString> inspector_titleForPane(YJIInspector*, YJIInspectorPane*) { return nullptr; }
    // Null: the pane asks itself.
    virtual Ref<NSArray> inspector_makeAvailableSlicesForStackedSlicesPane(YJIInspector*,
                                                                          YJIStackedSlicesInspectorPane*) {
        return nullptr;
    }
    virtual void inspectorDidDismiss(YJIInspector*) {}
    // True keeps the navigation stack as it was when the inspector shows again.
    virtual bool inspectorShouldMaintainStateWhileReopening(YJIInspector*) { return false; }
};

// Ignores content-size changes while locked, so that the inspector sizes the popover once for
// the pane it shows rather than once for every step of the toolbar's change.
class YJIInspectorPopoverController : public UIPopoverController {
    VORN_DECLARE_CLASS(YJIInspectorPopoverController)
public:
    using UIPopoverController::UIPopoverController;

    bool lockContentSize() const { return _lockContentSize; }
    void setLockContentSize(bool locked) { _lockContentSize = locked; }
    void setPopoverContentSize(CGSize size) override;
    void setPopoverContentSize_animated(CGSize size, bool animated) override;

private:
    bool _lockContentSize = false;
};

// Clears every pane's objects once it is off screen, so that no pane holds on to them.
class YJIInspectorNavigationController : public UINavigationController {
    VORN_DECLARE_CLASS(YJIInspectorNavigationController)
public:
    using UINavigationController::UINavigationController;
    void viewDidDisappear(bool animated) override;
};

class YJIInspector : public NSObject, public UIPopoverControllerDelegate, public UINavigationControllerDelegate {
    VORN_DECLARE_CLASS(YJIInspector)
public:
    static constexpr CGFloat DefaultHeight = 400;
    // What the toolbar takes off the content height whenever it shows.
    static constexpr CGFloat ToolbarHeight = 38;

    // A stacked slices pane of the default height.
    YJIInspector();
    // Without a pane, a new stacked slices pane is the main pane.
    YJIInspector(YJIInspectorPane* mainPane, CGFloat height);
    ~YJIInspector() override;

    // The shared look.
    static Ref<UIColor> labelTextColor();
    static Ref<UIColor> disabledLabelTextColor();
    static Ref<UIColor> valueTextColor() { return labelTextColor(); }
    static Ref<UIFont> labelFont();
    static Ref<UIBarButtonItem> inspectorBarButtonItemWithTarget_action(NSObject* target, SEL action);

    YJIInspectorPane* mainPane() const { return _mainPane; }
    CGFloat height() const { return _height; }
    bool alwaysShowToolbar() const { return _alwaysShowToolbar; }
    void setAlwaysShowToolbar(bool always) { _alwaysShowToolbar = always; }
    UINavigationController* navigationController() const { return _navigationController; }
    void setNavigationController(UINavigationController* controller);
    YJIInspectorPopoverController* popoverController() const { return _popoverController; }
    YJIInspectorDelegate* delegate() const { return _delegate; }
    void setDelegate(YJIInspectorDelegate* delegate) { _delegate = delegate; }
    bool isVisible() const;

    // The hooks of an inspector that lives in another navigation controller.
    virtual bool isEmbededInOtherNavigationController() const { return false; }
    virtual UINavigationController* embeddingNavigationController() const { return nullptr; }

    // False, showing nothing and posting nothing, when the call closed a showing inspector or the
    // application controller would not show the popover.
    bool inspectObjects_fromBarButtonItem(NSArray* objects, UIBarButtonItem* item);
    bool inspectObjects_fromRect_inView_permittedArrowDirections(NSArray* objects, CGRect rect, UIView* view,
                                                                 NSUInteger arrowDirections);
    // Told to the top visible pane only.
    void updateInterfaceFromInspectedObjects(YJIInspectorUpdateReason reason);
    void dismiss() { dismissAnimated(true); }
    void dismissAnimated(bool animated);

    // Null objects: the top visible pane's.
    void pushPane_inspectingObjects_animated(YJIInspectorPane* pane, NSArray* objects, bool animated);
    void pushPane_inspectingObjects(YJIInspectorPane* pane, NSArray* objects) {
        pushPane_inspectingObjects_animated(pane, objects, true);
    }
    void pushPane(YJIInspectorPane* pane) { pushPane_inspectingObjects(pane, nullptr); }
    // The topmost pane of the stack; the main pane when there is none.
    YJIInspectorPane* topVisiblePane() const;
    Ref<NSArray> makeAvailableSlicesForStackedSlicesPane(YJIStackedSlicesInspectorPane* pane);

    // Around every change a slice makes to the inspected objects.
    void willBeginChangingInspectedObjects();
    void didEndChangingInspectedObjects();
    // A subclass may group what happens between them.
    virtual void beginChangeGroup() {}
    virtual void endChangeGroup() {}

    // The popover's and the navigation controller's delegate.
    bool popoverControllerShouldDismissPopover(UIPopoverController* popover) override;
    void popoverControllerDidDismissPopover(UIPopoverController* popover) override;
    void navigationController_willShowViewController_animated(UINavigationController* navigationController,
                                                              UIViewController* controller, bool animated) override;

private:
    UINavigationController* currentNavigationController() const;
    bool prepareToInspectObjects(NSArray* objects);
    void configureTitleForPane(YJIInspectorPane* pane);
    void sizePopoverForViewController(UIViewController* controller, bool animated);
    void startObservingNotifications();
    void stopObservingNotifications();

    Ref<YJIInspectorPane> _mainPane;
    CGFloat _height;
    bool _alwaysShowToolbar = false;
    Ref<UINavigationController> _navigationController;
    Ref<YJIInspectorPopoverController> _popoverController;
    YJIInspectorDelegate* _delegate = nullptr;
    bool _isObservingNotifications = false;
    bool _keyboardShownWhilePopoverVisible = false;
};

// Every object is inspected by a slice for a protocol when it adopts the protocol; a class of
// inspected objects may answer otherwise by overriding the answer in YJIInspectable.
class YJIInspectable {
public:
    virtual ~YJIInspectable() = default;
    virtual bool shouldBeInspectedByInspectorSlice_protocol(NSObject* slice, bool conformsToProtocol) {
        (void)slice;
        return conformsToProtocol;
    }
};

// Whether the object is to be inspected for the protocol P: its own answer when it adopts
// YJIInspectable, else whether it adopts P.
template <class P>
bool YJIShouldBeInspectedByInspectorSlice(NSObject* object, NSObject* slice) {
    const bool conforms = dynamic_cast<P*>(object) != nullptr;
    if (auto* inspectable = dynamic_cast<YJIInspectable*>(object))
        return inspectable->shouldBeInspectedByInspectorSlice_protocol(slice, conforms);
    return conforms;
}
