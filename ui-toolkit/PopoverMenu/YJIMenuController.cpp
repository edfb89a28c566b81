/*
 * Shows a table of options in a popover and runs the action of the chosen one. Opening copies the
 * delegate's rows into _options, sizes the table to them, and presents the popover through the
 * application controller when there is one. The table's callbacks read rows through optionAt, so
 * they cope with a menu that has no options. Choosing a row, a dismissal from outside and
 * unloading the view end in _discardMenu, which drops the popover, the navigation controller and
 * the options together.
 */
#include "ui-toolkit/PopoverMenu/YJIMenuController.h"

#include "foundation/Base/KZProgrammerErrors.h"
#include "platform/Foundation/NSLog.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIImageView.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UITableViewCell.h"
#include "ui-toolkit/Popovers/YJIAppControllerBase.h"
#include "ui-toolkit/PopoverMenu/YJITableViewAdjustHeightToFitContents.h"

VORN_DEFINE_CLASS(YJIMenuController, UIViewController)

YJIMenuController::YJIMenuController(YJIMenuControllerDelegate* delegate) : _nonretained_delegate(delegate) {}

YJIMenuController::YJIMenuController(NSString* nibName, NSBundle* bundle) : UIViewController(nibName, bundle) {
    KZRaiseUnused(this, "initWithNibName:bundle:");
}

// The popover may be held elsewhere and outlive this controller, so its pointer back here is
// cleared.
YJIMenuController::~YJIMenuController() {
    if (_menuPopoverController)
        _menuPopoverController->setDelegate(nullptr);
}

Ref<YJIMenuOption> YJIMenuController::menuOptionWithFirstResponderSelector_title_image(SEL selector, NSString* title,
                                                                                       UIImage* image) {
    // The action keeps its own copy of the selector's name and captures nothing else, so it
    // depends neither on the caller's string nor on a menu controller. That is also why the class
    // object is the sender.
    std::string operation(selector);
    return make<YJIMenuOption>(title, image, [operation] {
        UIApplication* application = UIApplication::sharedApplication();
        NSObject* sender = YJIMenuController::classObject();
        if (application && application->sendAction_to_from_forEvent(operation.c_str(), nullptr, sender, nullptr))
            return;
        if (application && application->delegate() &&
            application->sendAction_to_from_forEvent(operation.c_str(), application->delegate(), sender, nullptr))
            return;
        NSLog(NS("No target found for menu action %@"), NSString::stringWithUTF8String(operation).get());
    });
}

// The height starts at 0 because showMenuFromBarItem fits it to the rows on each opening.
void YJIMenuController::loadView() {
    Ref<UITableView> table = make<UITableView>(CGRectMake(0, 0, MenuWidth, 0), UITableViewStylePlain);
    table->setDelegate(this);
    table->setDataSource(this);
    setView(table.get());
}

void YJIMenuController::showMenuFromBarItem(UIBarButtonItem* item) {
    // Returns before the delegate is asked, so a closing tap leaves the options as they were.
    if (isMenuVisible()) {
        _menuPopoverController->dismissPopoverAnimated(true);
        return;
    }
    // A missing delegate or a null answer gives an empty menu. The copy keeps the rows fixed if
    // the delegate later changes its own array.
    Ref<NSArray> options = _nonretained_delegate ? _nonretained_delegate->menuControllerOptions(this) : nullptr;
    _options = options ? NSArray::arrayWithArray(options.get()) : NSArray::array();

    // The first call to view() runs loadView; the cast relies on that being the method that sets
    // the view. The rows must be reloaded before the height is measured, and the size set before
    // the popover is presented.
    auto* table = static_cast<UITableView*>(view());
    table->reloadData();
    YJITableViewAdjustHeightToFitContents(table);
    table->setScrollEnabled(false);
    setContentSizeForViewInPopover(table->frame().size);

    // Both controllers survive a close by the button, so they are made only for the first opening
    // or after _discardMenu.
    if (!_menuNavigationController) {
        _menuNavigationController = make<UINavigationController>(this);
        _menuNavigationController->setNavigationBarHidden(true);
    }
    if (!_menuPopoverController) {
        _menuPopoverController = make<UIPopoverController>(_menuNavigationController.get());
        _menuPopoverController->setDelegate(this);
    }
    if (YJIAppControllerBase* controller = YJIAppControllerBase::controller())
        (void)controller->presentPopover_fromBarButtonItem_permittedArrowDirections_animated(
            _menuPopoverController.get(), item, UIPopoverArrowDirectionUp, true);
    else
        _menuPopoverController->presentPopoverFromBarButtonItem_permittedArrowDirections_animated(
            item, UIPopoverArrowDirectionUp, true);
}

// Gives null for another section, a discarded menu or a row out of range. The sign is tested
// before the conversion to unsigned. The pointer is borrowed from _options, so a caller that
// discards the menu must hold the option first.
YJIMenuOption* YJIMenuController::optionAt(NSIndexPath* indexPath) const {
    const NSInteger index = row(indexPath);
    if (section(indexPath) != 0 || !_options || index < 0 || NSUInteger(index) >= _options->count())
        return nullptr;
    return cast<YJIMenuOption>(_options->objectAtIndex(NSUInteger(index)));
}

NSInteger YJIMenuController::tableView_numberOfRowsInSection(UITableView*, NSInteger section) {
    return section == 0 && _options ? NSInteger(_options->count()) : 0;
}

Ref<UITableViewCell> YJIMenuController::tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) {
    YJIMenuOption* option = optionAt(indexPath);
    if (!option)
        return make<UITableViewCell>(UITableViewCellStyleDefault, nullptr);
    Ref<UITableViewCell> cell = tableView->dequeueReusableCellWithIdentifier(option->title());
    if (!cell) {
        cell = make<UITableViewCell>(UITableViewCellStyleDefault, option->title());
        cell->setBackgroundColor(UIColor::whiteColor().get());
        cell->setOpaque(true);
    }
    // A reused cell was made for an option of the same title, not necessarily of the same image.
    cell->textLabel()->setText(option->title());
    cell->imageView()->setImage(option->image());
    // Fits the image view to the new image, as a reused cell may have had one of another size.
    cell->imageView()->sizeToFit();
    return cell;
}

void YJIMenuController::tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) {
    if (section(indexPath) != 0)
        return;
    tableView->deselectRowAtIndexPath_animated(indexPath, true);
    // Held by a Ref, because _discardMenu releases the array the option came from.
    Ref<YJIMenuOption> chosen = optionAt(indexPath);
    if (!chosen)
        return;
    Ref<YJIMenuController> hold = this;
    // Dismissal has to come first: _discardMenu clears the pointer it needs. The action runs last,
    // when the menu is gone, so it may open a menu again.
    if (_menuPopoverController)
        _menuPopoverController->dismissPopoverAnimated(true);
    _discardMenu();
    if (chosen->action())
        chosen->action()();
}

void YJIMenuController::popoverControllerDidDismissPopover(UIPopoverController*) {
    // Discarding releases the navigation controller, which may own the last reference to this one.
    Ref<YJIMenuController> hold = this;
    _discardMenu();
    if (YJIAppControllerBase* controller = YJIAppControllerBase::controller())
        controller->forgetPossiblyVisiblePopoverIfAlreadyHidden();
}

// May be called repeatedly, as null members are skipped or set to null again. The delegate is
// cleared before the popover is released, so a popover held elsewhere no longer calls back.
void YJIMenuController::_discardMenu() {
    Ref<YJIMenuController> hold = this;
    if (_menuPopoverController)
        _menuPopoverController->setDelegate(nullptr);
    _menuPopoverController = nullptr;
    _menuNavigationController = nullptr;
    _options = nullptr;
}

void YJIMenuController::viewDidUnload() {
    UIViewController::viewDidUnload();
    _discardMenu();
}
