// The list screen's toolbar and the view-style picker it opens.
#include "app/Controllers/OutlineController.h"

#include "app/Classes/AppController.h"
#include "app/Classes/AppLocalizedString.h"
#include "app/Classes/Editors/OptionPickerController.h"
#include "app/Classes/VornSidebarViewController.h"
#include "app/Classes/VornToolbar.h"
#include "app/Controllers/InboxController.h"
#include "model/TQMDataStoreCaches.h"
#include "model/TQMTask.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UIToolbar.h"

// Builds the list's toolbar on the first request and sets the enabled state of two of its buttons
// on each request. The view button toggles a popover holding a picker of view styles. The picker
// and its popover are stored together when presented and cleared together by dismissModalPickers.
// A pick passes through viewStylePicked, which stores the style, closes the popover, then rebuilds
// this list and the sidebar's. The picker's row index is used directly as the style value, so the
// order in which rows are added must follow the style values.
UIToolbar* OutlineController::customToolbar() {
    if (!_toolbar)
        _setUpToolbar();
    _viewItem->setEnabled(viewItemEnabled());
    _plusItem->setEnabled(plusItemEnabled());
    return _toolbar;
}

Ref<UIButton> OutlineController::_toolbarButton(NSString* imageName, SEL action) {
    Ref<UIButton> button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(0, 0, ToolbarButtonSize, ToolbarButtonSize));
    button->setShowsTouchWhenHighlighted(true);
    button->setImage_forState(UIImage::imageNamed(imageName).get(), UIControlStateNormal);
    button->addTarget_action_forControlEvents(this, action, UIControlEventTouchUpInside);
    return button;
}

void OutlineController::_setUpToolbar() {
    // The toolbar may be asked for first inside somebody's animation block, so its set-up runs
    // with animations off. The earlier setting is put back at the end rather than switched on,
    // since the caller may have had animations off too.
    const bool animationsWereEnabled = UIView::areAnimationsEnabled();
    UIView::setAnimationsEnabled(false);
    Ref<UIBarButtonItem> flexibleSpace =
        UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemFlexibleSpace, nullptr, "");
    Ref<UIBarButtonItem> fixedSpace =
        UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemFixedSpace, nullptr, "");
    fixedSpace->setWidth(ToolbarFixedSpace);
    _viewItem = UIBarButtonItem::itemWithCustomView(_toolbarButton(NS("LargeView.png"), "viewButton:").get());
    _searchBarItem = UIBarButtonItem::itemWithCustomView(_toolbarButton(NS("LargeSearch.png"), "beginSearch:").get());
    _plusItem = UIBarButtonItem::itemWithCustomView(_toolbarButton(NS("LargePlus.png"), "plusButton:").get());
    // The content area's own kind of toolbar, dark: it takes the content area's background image
    // beside the left-hand bar, and is dark where it stands alone.
    Ref<VornToolbar> toolbar = make<VornToolbar>(CGRectMake(0, 0, ToolbarSize.width, ToolbarSize.height));
    toolbar->setBarStyle(UIBarStyleBlack);
    _toolbar = toolbar.get();
    // The one fixed space stands in two places, so both gaps share its width. The flexible space
    // in front pushes the three buttons to the right.
    _toolbar->setItems(NSArray::arrayWithObjects({flexibleSpace, _viewItem, fixedSpace, _searchBarItem, fixedSpace, _plusItem}));
    UIView::setAnimationsEnabled(animationsWereEnabled);
}

void OutlineController::dismissModalPickers(bool animated) {
    // Both members are empty before the popover is told to close, so code reached from the
    // dismissal finds no open picker. The local reference keeps the popover alive until then.
    Ref<UIPopoverController> popover = std::move(_viewPickerPopover);
    _optionPicker = nullptr;
    if (!popover)
        return;
    popover->setDelegate(nullptr);
    popover->dismissPopoverAnimated(animated);
}

// Answers true unless it can establish that the inbox holds nothing completed. The style All
// returns true at once, because the picker needs a row to mark as selected for it.
bool OutlineController::_shouldIncludeAllItemsForInboxViewOptions() {
    AppController* app = AppController_Common::appController();
    if (!app || app->inboxViewStyle() == AppViewStyleAll)
        return true;
    TQMDataStoreCaches* caches = app->caches();
    if (!caches || !caches->processCompletedInboxItems())
        return true;
    Ref<NSArray> inbox = app->inboxTasks();
    for (const id& task : inbox->objects())
        if (task->valueForKey(NS("dateCompleted")))
            return true;
    return false;
}

void OutlineController::viewButton(NSObject*) {
    if (_viewPickerPopover) {
        // The tag is read before dismissal, which clears _optionPicker. Another kind of popover
        // has a different tag, so it is closed and the view picker opens in its place.
        const bool pickerWasOpen = _optionPicker && _optionPicker->tag() == ViewStylePickerTag;
        dismissModalPickers(true);
        if (pickerWasOpen)
            return;
    }
    if (_searchController && _searchController->isActive())
        _searchController->setActive_animated(false, true);

    const bool inInbox = cast<InboxController>(this) != nullptr;
    Ref<NSMutableArray> titles = NSMutableArray::array();
    Ref<NSMutableArray> details = NSMutableArray::array();
    titles->addObject(AppLocalizedString(NS("Next Action")));
    details->addObject(AppLocalizedString(inInbox ? NS("first available item per group") : NS("first available item per project")));
    titles->addObject(AppLocalizedString(NS("Available")));
    details->addObject(AppLocalizedString(NS("items not blocked, future, or on hold")));
    titles->addObject(AppLocalizedString(NS("Remaining")));
    details->addObject(AppLocalizedString(NS("includes blocked, future, and on-hold items")));
    // All is the last row, so leaving it out does not shift the indexes of the three before it.
    if (!inInbox || _shouldIncludeAllItemsForInboxViewOptions()) {
        titles->addObject(AppLocalizedString(NS("All")));
        details->addObject(AppLocalizedString(NS("includes completed and dropped items")));
    }

    Ref<OptionPickerController> picker = make<OptionPickerController>(UITableViewStylePlain);
    picker->setTarget(this);
    picker->setAction("viewStylePicked:");
    picker->setTag(ViewStylePickerTag);
    picker->setItems(OptionPickerItem::optionPickerItemsWithTitles_detailText_images(titles, details, nullptr));
    picker->setSelectedItemIndex(viewStyle());
    picker->tableView()->setScrollEnabled(false);
    presentOptionPicker_fromItem(picker.get(), _viewItem);
}

// An open popover is not closed here, only replaced in the members, so a caller dismisses it
// first, as viewButton does.
void OutlineController::presentOptionPicker_fromItem(OptionPickerController* picker, UIBarButtonItem* item) {
    Ref<UINavigationController> navigation = make<UINavigationController>(picker);
    navigation->setNavigationBarHidden(true);
    _optionPicker = picker;
    _viewPickerPopover = make<UIPopoverController>(navigation.get());
    _viewPickerPopover->setDelegate(this);
    _viewPickerPopover->setPopoverContentSize(picker->idealSize());
    _viewPickerPopover->presentPopoverFromBarButtonItem_permittedArrowDirections_animated(item, UIPopoverArrowDirectionUp,
                                                                                          true);
}

void OutlineController::viewStylePicked(NSObject* sender) {
    auto* picker = cast<OptionPickerController>(sender);
    // A sender that is no picker gives NSNotFound, which is greater than AppViewStyleAll and so
    // becomes All below, as does a negative index.
    NSInteger index = picker ? picker->selectedItemIndex() : NSNotFound;
    if (index < 0 || index > AppViewStyleAll)
        index = AppViewStyleAll;
    setViewStyle(index);
    dismissModalPickers(false);
    updateOutlineWithAnimation(true);
    if (AppController* app = AppController_Common::appController())
        if (UIViewController* sidebar = app->sidebarViewController())
            AppScreenUpdateOutline(sidebar, true);
}
