/*
 * Builds the two-button undo menu in code, shows it in a popover and passes the buttons' taps to
 * the target. The menu's builder and action names are registered at load time, so the view can be
 * made by interface name when it is first needed. Showing the menu loads the view, makes the
 * controllers around it if they are missing, refreshes the buttons, posts the notification and
 * then presents through the shared helper. The navigation controller holds this controller as its
 * root while this one holds it in turn, so dropMenuControllers has to break that cycle.
 */
#include "ui-toolkit/Undo/YJIUndoButtonController.h"

#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/UIKit/UINibRegistry.h"
#include "ui-toolkit/Undo/YJIUndoButtonPopoverHelper.h"
#include "ui-toolkit/YJILocalizedString.h"

VORN_DEFINE_CLASS(YJIUndoButtonController, UIViewController)
VORN_PROPERTIES(YJIUndoButtonController,
                VORN_PROPERTY(undoButton, &YJIUndoButtonController::undoButton, &YJIUndoButtonController::setUndoButton),
                VORN_PROPERTY(redoButton, &YJIUndoButtonController::redoButton, &YJIUndoButtonController::setRedoButton))

namespace {

// The menu is 2 * 44 + 4 = 92 points high, and Redo starts at 44 + 4 = 48.
constexpr CGFloat MenuWidth = 160, ButtonHeight = 44, Gap = 4;

// The interface of the menu: the two buttons one above the other.
Ref<NSArray> buildUndoMenu(NSObject* owner, NSDictionary*, NSMutableArray*) {
    Ref<UIView> view = make<UIView>(CGRectMake(0, 0, MenuWidth, 2 * ButtonHeight + Gap));
    Ref<UIButton> undo = make<UIButton>(CGRectMake(0, 0, MenuWidth, ButtonHeight));
    Ref<UIButton> redo = make<UIButton>(CGRectMake(0, ButtonHeight + Gap, MenuWidth, ButtonHeight));
    view->addSubview(undo.get());
    view->addSubview(redo.get());
    // The owner is the menu controller; these names have to match the ones registered below for
    // the taps to arrive.
    undo->addTarget_action_forControlEvents(owner, "undoButtonAction:", UIControlEventTouchUpInside);
    redo->addTarget_action_forControlEvents(owner, "redoButtonAction:", UIControlEventTouchUpInside);
    // Outlets are set by name, the two buttons through the properties declared above. The owner's
    // references are what viewDidLoad and updateButtonStates work with.
    connectOutlet(owner, NS("view"), view.get());
    connectOutlet(owner, NS("undoButton"), undo.get());
    connectOutlet(owner, NS("redoButton"), redo.get());
    return NSArray::arrayWithObject(view.get());
}

}  // namespace

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool undoMenuRegistered = [] {
    UINibRegistry::registerBuilder(YJIUndoMenuNibName, &buildUndoMenu);
    return registerMethod<&YJIUndoButtonController::undoButtonAction>(YJIUndoButtonController::classObject(),
                                                                      "undoButtonAction:") &&
           registerMethod<&YJIUndoButtonController::redoButtonAction>(YJIUndoButtonController::classObject(),
                                                                      "redoButtonAction:");
}();
VORN_LOAD_TIME_REGISTRATION_END

YJIUndoButtonController::YJIUndoButtonController(NSString*, NSBundle*) : UIViewController(YJIUndoMenuNibName, nullptr) {}

void YJIUndoButtonController::viewDidLoad() {
    UIViewController::viewDidLoad();
    Ref<UIImage> background = UIImage::imageNamed(NS("YJIStandardPopoverButton.png"));
    // Caps of 6 points at the sides keep the corners unstretched. Without the image the buttons
    // get a null background and still receive their titles and colours.
    Ref<UIImage> stretchable = background ? background->stretchableImageWithLeftCapWidth_topCapHeight(6, 0) : nullptr;
    const std::pair<UIButton*, NSString*> buttons[] = {{_undoButton.get(), NS("Undo")}, {_redoButton.get(), NS("Redo")}};
    for (const auto& [button, title] : buttons) {
        // An outlet that was not connected is passed over.
        if (!button)
            continue;
        button->setBackgroundImage_forState(stretchable.get(), UIControlStateNormal);
        button->setTitle_forState(YJILocalizedString(title).get(), UIControlStateNormal);
        button->setTitleColor_forState(UIColor::blackColor().get(), UIControlStateNormal);
        button->setTitleColor_forState(UIColor::grayColor().get(), UIControlStateDisabled);
    }
}

void YJIUndoButtonController::showUndoMenuFromItem(UIBarButtonItem* item) {
    // A menu already up is left as it is, with no second notification.
    if (isMenuVisible())
        return;
    // Asking for the view loads it if necessary, so the buttons exist before their states are set
    // below. The built menu gives a size of 160 by 92.
    setContentSizeForViewInPopover(view()->frame().size);
    // Kept between shows and made anew after dropMenuControllers has cleared it.
    if (!_menuNavigationController) {
        _menuNavigationController = make<UINavigationController>(this);
        _menuNavigationController->setNavigationBarHidden(true);
    }
    if (!_menuPopoverController) {
        _menuPopoverController = make<UIPopoverController>(_menuNavigationController.get());
        _menuPopoverController->setPopoverContentSize(contentSizeForViewInPopover());
        _menuPopoverController->setDelegate(this);
    }
    // The undo manager may have changed since the last show, so the target is asked again before
    // the menu appears.
    updateButtonStates();
    // Sent before presenting, and so also when the presenter then declines to show the popover.
    NSNotificationCenter::defaultCenter()->postNotificationName_object(YJIUndoPopoverWillShowNotification, this);
    (void)YJIUndoButtonPopoverHelper::sharedPopoverHelper()
        ->presentPopover_fromBarButtonItem_permittedArrowDirections_animated(
            _menuPopoverController.get(), item, UIPopoverArrowDirectionUp, true);
}

bool YJIUndoButtonController::dismissUndoMenu() {
    if (!isMenuVisible())
        return false;
    YJIUndoButtonPopoverHelper::sharedPopoverHelper()->dismissPopover_animated(_menuPopoverController.get(), true);
    return true;
}

bool YJIUndoButtonController::isMenuVisible() const {
    // The popover is null before the first show and after a drop; both count as not visible.
    return _menuPopoverController && _menuPopoverController->isPopoverVisible();
}

void YJIUndoButtonController::undoButtonAction(NSObject*) {
    if (_target)
        _target->undo(_undoButton.get());
    // One undo can change both answers, so both buttons are refreshed. Nothing here dismisses the
    // popover, which lets the user undo several steps in a row.
    updateButtonStates();
}

void YJIUndoButtonController::redoButtonAction(NSObject*) {
    if (_target)
        _target->redo(_redoButton.get());
    updateButtonStates();
}

void YJIUndoButtonController::updateButtonStates() {
    // With no target the buttons keep the state they had.
    if (!_target)
        return;
    if (_undoButton)
        _undoButton->setEnabled(_target->canPerformAction_withSender("undo:", _undoButton.get()));
    if (_redoButton)
        _redoButton->setEnabled(_target->canPerformAction_withSender("redo:", _redoButton.get()));
}

void YJIUndoButtonController::dropMenuControllers() {
    // A visible popover is dismissed while it can still be reached here, without animation because
    // its controllers are let go at once. Clearing the delegate keeps a popover that someone else
    // still holds from calling back into this object.
    if (_menuPopoverController) {
        if (_menuPopoverController->isPopoverVisible())
            YJIUndoButtonPopoverHelper::sharedPopoverHelper()->dismissPopover_animated(_menuPopoverController.get(),
                                                                                        false);
        _menuPopoverController->setDelegate(nullptr);
    }
    _menuPopoverController = nullptr;
    // This may release the last reference to this controller, since the navigation controller
    // holds it as its root. Callers that go on using the object have to hold it themselves.
    _menuNavigationController = nullptr;
}

void YJIUndoButtonController::didReceiveMemoryWarning() {
    // Keeps this object alive through the drop, so that the base class call after it still has a
    // valid object.
    Ref<YJIUndoButtonController> hold = this;
    dropMenuControllers();
    UIViewController::didReceiveMemoryWarning();
}

void YJIUndoButtonController::viewDidUnload() {
    UIViewController::viewDidUnload();
    // Dropped with the unloaded view; loading the view again connects new buttons.
    _undoButton = nullptr;
    _redoButton = nullptr;
    // Held until the method returns, as dropping the navigation controller could otherwise destroy
    // this object midway.
    Ref<YJIUndoButtonController> hold = this;
    dropMenuControllers();
}
