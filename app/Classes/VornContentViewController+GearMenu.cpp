// The gear menu of the sidebar header: Help, Release Notes, Contact, Settings and Sync Setup.
#include "app/Classes/AppController.h"
#include "app/Classes/AppLocalizedString.h"
#include "app/Classes/Editors/OptionPickerController.h"
#include "app/Classes/FeedbackMailComposer.h"
#include "app/Classes/VornContentViewController.h"
#include "app/Settings/VornSettingsController.h"
#include "app/Sync/SetUpSyncManuallyController.h"
#include "platform/Foundation/Dispatch.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSNull.h"
#include "platform/UIKit/UIApplication.h"

namespace {

// The values are positions in the picker, so they must keep the order of the titles and images in
// gearMenuOptionPickerWithOptions. A row moved in one place only would run another row's command.
enum GearMenuRow : NSInteger {
    GearMenuRowHelp = 0,
    GearMenuRowReleaseNotes = 1,
    GearMenuRowContact = 2,
    GearMenuRowSettings = 3,
    GearMenuRowSyncSetup = 4,
};

void afterDelay(NSTimeInterval delay, dispatch_block_t block) {
    // Converts seconds to whole nanoseconds, so 0.5 becomes 500000000. The block runs on the main
    // queue, as the UIKit calls in it require.
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(delay * NSEC_PER_SEC)), dispatch_get_main_queue(),
                   std::move(block));
}

}  // namespace

bool VornContentViewController::isGearMenuPopoverVisible() const {
    return _gearMenuPopover && _gearMenuPopover->isPopoverVisible();
}

void VornContentViewController::forgetGearMenu() {
    // The delegate is cleared first because something else may still hold the popover, which could
    // otherwise call back after the menu is forgotten.
    if (_gearMenuPopover)
        _gearMenuPopover->setDelegate(nullptr);
    _gearMenuPopover = nullptr;
}

void VornContentViewController::dismissGearMenuPopoverAnimated(bool animated) {
    if (!isGearMenuPopoverVisible())
        return;
    // Must come before forgetGearMenu, which clears the member this call goes through.
    _gearMenuPopover->dismissPopoverAnimated(animated);
    forgetGearMenu();
}

void VornContentViewController::popoverControllerDidDismissPopover(UIPopoverController* popover) {
    // The dismissal of any other popover leaves the menu as it is.
    if (popover == _gearMenuPopover)
        forgetGearMenu();
}

Ref<OptionPickerController> VornContentViewController::gearMenuOptionPickerWithOptions(NSUInteger) {
    Ref<NSArray> titles = NSArray::arrayWithObjects(
        {AppLocalizedString(NS("Help")).get(), AppLocalizedString(NS("Release Notes")).get(),
         AppLocalizedString(NS("Contact Tarvel")).get(), AppLocalizedString(NS("Settings…")).get(),
         AppLocalizedString(NS("Sync Setup…")).get()});
    Ref<NSMutableArray> images = NSMutableArray::array();
    for (NSString* name :
         {NS("YJIMenuItemHelp.png"), NS("YJIMenuItemReleaseNotes.png"), NS("YJIMenuItemSendFeedback.png"),
          NS("YJIMenuItemSettings.png"), NS("YJIMenuItemSync.png")}) {
        Ref<UIImage> image = UIImage::imageNamed(name);
        // An array cannot hold a null pointer, so a missing image is replaced by the null object.
        // Skipping it would shift the later images onto the wrong titles.
        images->addObject(image ? static_cast<NSObject*>(image.get()) : NSNull::null());
    }
    Ref<OptionPickerController> picker = make<OptionPickerController>(UITableViewStylePlain);
    picker->setItems(
        OptionPickerItem::optionPickerItemsWithTitles_detailText_images(titles.get(), nullptr, images.get()).get());
    // The rows are commands, not a choice to remember, so none is marked as selected.
    picker->setShowsSelectedItem(false);
    // Fixes the size the popover takes, and the one showGearMenu shrinks to after standing in for
    // the sidebar. It needs the items, so it follows setItems.
    picker->setContentSizeForViewInPopover(picker->idealSize());
    picker->setTarget(this);
    picker->setAction("_gearMenuItemSelected:");
    return picker;
}

Ref<UIPopoverController> VornContentViewController::gearMenuPopoverWithOptions(NSUInteger options) {
    return make<UIPopoverController>(gearMenuOptionPickerWithOptions(options).get());
}

void VornContentViewController::showGearMenu(NSObject* sender) {
    // A menu still open from an earlier tap is closed and forgotten first, so the member never
    // stands for two popovers.
    dismissGearMenuPopoverAnimated(true);
    Ref<UIPopoverController> menu = gearMenuPopoverWithOptions(0);
    menu->setDelegate(this);
    // Stored before it is presented: the member keeps the popover alive after this method returns,
    // and the dismissal callback compares against it.
    _gearMenuPopover = menu;
    if (systemIsEarlierThan51() && isSidebarPopoverVisible() && _sidebarPopoverBarButtonItem) {
        // The menu takes the sidebar popover's place, then shrinks to its own size.
        Ref<UIPopoverController> sidebarPopover = _sidebarPopover;
        // Starting at the sidebar popover's size, without animation, makes the swap look like one
        // popover changing its content. The sidebar is dismissed only once the menu covers it.
        menu->setPopoverContentSize(sidebarPopover->popoverContentSize());
        menu->presentPopoverFromBarButtonItem_permittedArrowDirections_animated(_sidebarPopoverBarButtonItem.get(),
                                                                                UIPopoverArrowDirectionUp, false);
        sidebarPopover->dismissPopoverAnimated(false);
        // The sidebar's content has left its popover, so it is set back to its look outside one.
        _prepareSidebarViewController_forAppearanceInPopover(sidebarPopover->contentViewController(), false);
        menu->setPopoverContentSize_animated(menu->contentViewController()->contentSizeForViewInPopover(), true);
    } else {
        auto* view = cast<UIView>(sender);
        // UIKit raises an exception when a popover is presented from a view outside a window. The
        // menu is already stored by now, so it has to be forgotten again.
        if (!view || !view->window()) {
            forgetGearMenu();
            return;
        }
        menu->presentPopoverFromRect_inView_permittedArrowDirections_animated(view->bounds(), view,
                                                                              UIPopoverArrowDirectionUp, true);
    }
    // Done after presenting, because UIKit fills this list itself when a popover comes from a bar
    // button item. With the list empty, a tap on the bar closes the menu instead of reaching
    // another button.
    menu->setPassthroughViews(NSArray::array().get());
}

void VornContentViewController::_gearMenuItemSelected(OptionPickerController* picker) {
    // The popover being dismissed may be the picker's last owner, and the selected row is still
    // read after that.
    Ref<OptionPickerController> choice = picker;
    if (!systemIsEarlierThan51() && isSidebarPopoverVisible()) {
        // Touches are ignored until the matching end call in the inner block. The two must stay
        // paired, or the application would remain deaf to touches.
        UIApplication::sharedApplication()->beginIgnoringInteractionEvents();
        dismissGearMenuPopoverAnimated(true);
        Ref<VornContentViewController> self = this;
        // The steps run one after the other: the menu closes at once, the sidebar popover after
        // one step, and the command runs after two. A command that presents a screen thus starts
        // after both dismissals have had their time. The blocks hold the controller and the picker
        // until then.
        afterDelay(GearMenuDismissalStep, [self, choice] {
            self->dismissSidebarPopoverAnimated(true);
            afterDelay(GearMenuDismissalStep, [self, choice] {
                UIApplication::sharedApplication()->endIgnoringInteractionEvents();
                self->_performGearMenuAction(choice.get());
            });
        });
        return;
    }
    dismissGearMenuPopoverAnimated(true);
    _performGearMenuAction(choice.get());
}

void VornContentViewController::_performGearMenuAction(OptionPickerController* picker) {
    AppController* app = AppController_Common::appController();
    switch (picker->selectedItemIndex()) {
    case GearMenuRowHelp:
        if (app)
            app->showHelpBook();
        break;
    case GearMenuRowReleaseNotes:
        if (app)
            app->showReleaseNotes();
        break;
    case GearMenuRowContact: {
        auto* recipient = cast<NSString>(NSBundle::mainBundle()->objectForInfoDictionaryKey(NS("YJIFeedbackAddress")));
        // The subject carries the release, so for name "App", version 2.1 and build 210 the
        // English text is "App 2.1 (v210) Feedback".
        Ref<NSString> subject =
            NSString::stringWithFormat(AppLocalizedString(NS("%@ Feedback")).get(), _fullReleaseString().get());
        // Kept in a member so that the composer outlasts this method while its mail is being
        // written.
        _feedbackComposer = FeedbackMailComposer::presentFrom(this, recipient, subject.get());
        break;
    }
    case GearMenuRowSettings: VornSettingsController::presentSettingsControllerModalForViewController(this); break;
    case GearMenuRowSyncSetup: PresentSetUpSyncManuallyControllerModalForViewController(this); break;
    // An index outside the five rows, such as one for no selection, does nothing.
    default:
        break;
    }
}

Ref<NSString> VornContentViewController::_fullReleaseString() {
    NSBundle* bundle = NSBundle::mainBundle();
    return NSString::stringWithFormat(NS("%@ %@ (v%@)"), bundle->objectForInfoDictionaryKey(NS("CFBundleName")),
                                      bundle->objectForInfoDictionaryKey(NS("CFBundleShortVersionString")),
                                      bundle->objectForInfoDictionaryKey(NS("CFBundleVersion")));
}
