#pragma once
// Decides when the shared edit menu shows for one editable frame, where it points and which
// actions it offers. The frame says what it wants (the main menu, no menu, the main menu again
// once the current one has gone); named inhibitions (scrolling, a touched thumb, the keyboard
// sliding) hold the menu back while any is present. Wants and inhibitions are combined into one
// visibility after every change.
#include "platform/Foundation/NSNotification.h"
#include "platform/Foundation/NSSet.h"
#include "platform/UIKit/UIMenuController.h"

class YJIEditableFrame;
class YJIEditableFrameDelegate;

inline constexpr NSString* YJIKeyboardAnimationInhibition = NS("YJIKeyboardAnimationInhibition");
inline constexpr NSString* YJIScrollingMenuInhibition = NS("YJIScrollingMenuInhibition");
inline constexpr NSString* YJIThumbInteractionMenuInhibition = NS("YJIThumbInteractionMenuInhibition");

class YJIEditMenuController : public NSObject {
    VORN_DECLARE_CLASS(YJIEditMenuController)
public:
    // The menu points up (shows below the text) when the selection's top lies this close to the
    // top of the visible area of the nearest scrolling ancestor.
    static constexpr CGFloat ArrowFlipDistance = 50;
    static constexpr NSTimeInterval ShowAgainDelay = 0.1;

    explicit YJIEditMenuController(YJIEditableFrame* frame = nullptr);
    static Ref<YJIEditMenuController> initWithEditableFrame(YJIEditableFrame* frame) {
        return make<YJIEditMenuController>(frame);
    }
    ~YJIEditMenuController() override;

    void invalidate() { _unretained_editor = nullptr; }
    YJIEditableFrameDelegate* delegate() const { return _delegate; }
    void setDelegate(YJIEditableFrameDelegate* delegate);

    void showMainMenu();
    void hideMenu();
    void toggleMenuVisibility();
    void showMainMenuAfterCurrentMenuFinishesHiding();
    void inhibitMenuFor(NSString* key);
    void uninhibitMenuFor(NSString* key);
    bool canPerformAction_withSender(SEL action, NSObject* sender);

    bool wantsMainMenu() const { return _wantMainMenuDisplay; }
    bool needsToShowMainMenuAfterCurrentMenuFinishesHiding() const {
        return _needsToShowMainMenuAfterCurrentMenuFinishesHiding;
    }
    NSSet* inhibitions() const { return _inhibitions.get(); }
    NSArray* extraMainMenuItems() const { return _extraMainMenuItems.get(); }
    void setExtraMainMenuItems(NSArray* items) { _extraMainMenuItems = items; }
    NSArray* extraMenuItemsSelectors() const { return _extraMenuItemsSelectors.get(); }
    void setExtraMenuItemsSelectors(NSArray* selectors) { _extraMenuItemsSelectors = selectors; }

    Ref<NSString> description() override;

    // The target rectangle (the frame's coordinates) cut by every clipping ancestor.
    CGRect _clippedRectForTargetRect(CGRect rect) const;

private:
    void _updateMainMenuVisibility();
    void _menuDidHideHandler(NSNotification* notification);
    bool itemsMatchState(NSArray* shown) const;

    bool _delegateRespondsToCanShowContextMenu = false;
    bool _delegateRespondsToCanPerformEditingAction = false;
    bool _wantMainMenuDisplay = false;
    Ref<NSMutableSet> _inhibitions = NSMutableSet::set();
    YJIEditableFrame* _unretained_editor = nullptr;
    Ref<NSArray> _extraMainMenuItems;
    Ref<NSArray> _extraMenuItemsSelectors;
    bool _needsToShowMainMenuAfterCurrentMenuFinishesHiding = false;
    bool _didRegisterForNotifications = false;
    YJIEditableFrameDelegate* _delegate = nullptr;
};
