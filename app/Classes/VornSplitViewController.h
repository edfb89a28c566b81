#pragma once
// The window's root controller: the sidebar navigation (master) beside the content navigation
// (detail). It hands every responder below it the application's one undo manager, forwards the
// rotation callbacks to registered clients (the floating item editors, which are not its
// children), dims the screen behind a floating editor with a shielding view, and brings the
// current editor back after a memory warning unloaded its view.
#include "platform/UIKit/UISplitViewController.h"

class NSMutableSet;

// Every operation is optional.
class VornSplitViewControllerRotationClient {
public:
    virtual ~VornSplitViewControllerRotationClient() = default;
    virtual bool respondsToWillRotate() const { return false; }
    virtual bool respondsToDidRotate() const { return false; }
    virtual bool respondsToWillAnimateRotation() const { return false; }
    virtual void willRotateToInterfaceOrientation_duration(UIInterfaceOrientation, NSTimeInterval) {}
    virtual void didRotateFromInterfaceOrientation(UIInterfaceOrientation) {}
    virtual void willAnimateRotationToInterfaceOrientation_duration(UIInterfaceOrientation, NSTimeInterval) {}
};

class VornSplitViewController : public UISplitViewController {
    VORN_DECLARE_CLASS(VornSplitViewController)
public:
    VornSplitViewController() = default;
    ~VornSplitViewController() override;

    UIViewController* masterViewController() const;
    UIView* masterView() const;
    UIViewController* detailViewController() const;
    UIView* detailView() const;

    void viewWillAppear(bool animated) override;
    void didReceiveMemoryWarning() override;
    NSUndoManager* undoManager() const override;

    void willRotateToInterfaceOrientation_duration(UIInterfaceOrientation orientation, NSTimeInterval duration) override;
    void didRotateFromInterfaceOrientation(UIInterfaceOrientation from) override;
    void willAnimateRotationToInterfaceOrientation_duration(UIInterfaceOrientation orientation,
                                                            NSTimeInterval duration) override;

    // A client is held until it is removed; a second add changes nothing. The client must be an
    // NSObject.
    void addRotationClient(NSObject* client);
    void removeRotationClient(NSObject* client);

    // The dimming view behind a floating editor. A duration of 0 is the default animation's.
    bool isShieldingViewHidden() const;
    UIView* shieldingView() const { return _shieldingView.get(); }
    void showShieldingViewAnimated(bool animated) { showShieldingViewAnimated_duration(animated, 0); }
    void hideShieldingViewAnimated(bool animated) { hideShieldingViewAnimated_duration(animated, 0); }
    void showShieldingViewAnimated_duration(bool animated, NSTimeInterval duration);
    void hideShieldingViewAnimated_duration(bool animated, NSTimeInterval duration);

    void presentItemEditorAfterHandlingMemoryWarning(bool animated);

private:
    template <class Call>
    void forEachRotationClient(Call call);

    Ref<NSMutableSet> _rotationClients;
    Ref<UIView> _shieldingView;
    struct {
        bool didReceiveMemoryWarning = false;
    } _vornSplitViewControllerFlags;
};
