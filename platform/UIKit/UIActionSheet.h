#pragma once
// A list of choices: a destructive one, others, and a cancel button. Shown in a view it stands in
// the view's middle over a layer that keeps the taps around it from the view below; shown from a
// rectangle or a bar button item it is the content of a popover and leaves out its cancel button,
// and a tap outside the popover cancels (the delegate hears a click on the cancel button's index).
// It keeps itself alive from showing until it has gone. A tap on a button tells the delegate
// clickedButtonAtIndex:, then willDismissWithButtonIndex:, then didDismissWithButtonIndex: once it
// has faded; dismissing in code skips the first. When the system cancels the sheet (the
// application goes to the background), the delegate hears actionSheetCancel:, which by default
// acts as a tap on the cancel button, and the sheet goes without animation. Dismissing a sheet that does not show does
// nothing, and a delegate that went away is never called.
#include "platform/Foundation/NSArray.h"
#include "platform/UIKit/ButtonTitles.h"
#include "platform/UIKit/UIPopoverController.h"
#include "platform/UIKit/UIView.h"
#include "platform/UIKit/WeakDelegate.h"

class UIActionSheet;
class UILabel;
class UIToolbar;

// Every operation is optional.
class UIActionSheetDelegate : public vorn_uikit::DelegateLifetime {
public:
    virtual void actionSheet_clickedButtonAtIndex(UIActionSheet*, NSInteger) {}
    // Not answering acts as a tap on the cancel button.
    virtual void actionSheetCancel(UIActionSheet* actionSheet);
    virtual void actionSheet_willDismissWithButtonIndex(UIActionSheet*, NSInteger) {}
    virtual void actionSheet_didDismissWithButtonIndex(UIActionSheet*, NSInteger) {}
};

class UIActionSheet : public UIView, private UIPopoverControllerDelegate {
    VORN_DECLARE_CLASS(UIActionSheet)
public:
    static constexpr CGFloat Width = 272;
    static constexpr CGFloat ButtonHeight = 44;
    static constexpr NSTimeInterval FadeDuration = UIPopoverController::FadeDuration;

    UIActionSheet() = default;
    // The destructive button comes first, then the others in order, then the cancel button.
    UIActionSheet(NSString* title, UIActionSheetDelegate* delegate, NSString* cancelButtonTitle,
                  NSString* destructiveButtonTitle, NSArray* otherButtonTitles);
    ~UIActionSheet() override;

    UIActionSheetDelegate* delegate() const { return _delegate.get(); }
    virtual void setDelegate(UIActionSheetDelegate* delegate) { _delegate = delegate; }
    NSString* title() const { return _title.get(); }
    void setTitle(NSString* title);

    NSInteger addButtonWithTitle(NSString* title);
    NSInteger numberOfButtons() const { return _buttons.count(); }
    // Raises NSRangeException past the last button.
    NSString* buttonTitleAtIndex(NSInteger index) const;
    NSInteger cancelButtonIndex() const { return _cancelButtonIndex; }
    void setCancelButtonIndex(NSInteger index);
    NSInteger destructiveButtonIndex() const { return _destructiveButtonIndex; }
    void setDestructiveButtonIndex(NSInteger index);
    NSInteger firstOtherButtonIndex() const { return _buttons.firstOther(_cancelButtonIndex, _destructiveButtonIndex); }

    void showInView(UIView* view);
    // In the toolbar's superview, above the toolbar.
    void showFromToolbar(UIToolbar* toolbar);
    void showFromRect_inView_animated(CGRect rect, UIView* view, bool animated);
    void showFromBarButtonItem_animated(UIBarButtonItem* item, bool animated);
    bool isVisible() const;
    virtual void dismissWithClickedButtonIndex_animated(NSInteger index, bool animated);

    // The popover it shows in, while it is shown from a rectangle or an item.
    UIPopoverController* popoverController() const { return _popover.get(); }

    CGSize sizeThatFits(CGSize size) override;
    void layoutSubviews() override;
    void drawRect(CGRect rect) override;

    // The buttons' action.
    void buttonTapped_(NSObject* sender);

private:
    bool popoverControllerShouldDismissPopover(UIPopoverController*) override;
    void cancelBySystem();
    bool showsButton(NSInteger index) const { return !_popover || index != _cancelButtonIndex; }
    void rebuildButtons();
    void prepareToShow(bool inPopover);
    void showInPopover(const std::function<void(UIPopoverController*)>& present);

    vorn_uikit::WeakDelegate<UIActionSheetDelegate> _delegate;
    Ref<NSString> _title;
    vorn_uikit::ButtonTitles _buttons;
    NSInteger _cancelButtonIndex = -1;
    NSInteger _destructiveButtonIndex = -1;
    Ref<UILabel> _titleLabel;
    std::vector<Ref<UIView>> _buttonViews;
    // Where it shows: a popover, or a layer over the view it shows in.
    Ref<UIPopoverController> _popover;
    Ref<UIView> _cover;
};
