/*
 * Lets the user pick a server on the local network and makes it the sync location. The server row
 * opens a chooser that reports back through its delegate method; this stores the address,
 * revalidates the sync button and redraws the row. saveSettingsAndSync then hands the address to
 * XMLSyncManager and closes the screen if that succeeds. The popover reference also records how
 * the chooser was opened: while it is set, a choice dismisses the popover, otherwise the pushed
 * chooser is popped.
 */
#include "app/Sync/SetUpBonjourSyncController.h"

#include "app/Classes/AppController.h"
#include "app/Classes/AppLocalizedString.h"
#include "app/Sync/SyncSetUpCompletion.h"
#include "app/Sync/SyncSetUpSupport.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UINavigationController.h"
#include "sync/Bonjour/XMLSyncServiceBrowser.h"
#include "sync/Manager/XMLSyncManager.h"

VORN_DEFINE_CLASS(SetUpBonjourSyncController, SetUpSyncBaseController)

namespace {

constexpr CGSize ChooserPopoverSize = {300, 300};

}  // namespace

// Keeps a copy of the address. Null clears the choice, and canSaveSettingsAndSync then returns
// false.
void SetUpBonjourSyncController::setSyncServerURI(NSURL* uri) { _syncServerURI = uri ? cast<NSURL>(uri->copy()) : nullptr; }

void SetUpBonjourSyncController::viewDidLoad() {
    SetUpSyncBaseController::viewDidLoad();
    // The address in effect is taken over only if it belongs to this method; the address of
    // another sync method would not name a server in this list.
    if (XMLSyncManager::syncType() == XMLSyncTypeBonjour)
        setSyncServerURI(XMLSyncManager::syncURI().get());
    _syncSectionHeaderView = informativeViewWithText(
        AppLocalizedString(NS("Choose which copy of Vornix for Mac you'd like to sync with on your wireless network."))
            .get());
}

Ref<UIView> SetUpBonjourSyncController::tableView_viewForHeaderInSection(UITableView*, NSInteger section) {
    return section == ServerSection ? _syncSectionHeaderView : nullptr;
}

CGFloat SetUpBonjourSyncController::tableView_heightForHeaderInSection(UITableView*, NSInteger section) {
    // Without a header view the height is 0, so the table reserves no space for it.
    return section == ServerSection && _syncSectionHeaderView ? _syncSectionHeaderView->frame().size.height : 0;
}

Ref<UITableViewCell> SetUpBonjourSyncController::tableView_cellForRowAtIndexPath(UITableView* table,
                                                                                NSIndexPath* indexPath) {
    if (section(indexPath) != ServerSection)
        return SetUpSyncBaseController::tableView_cellForRowAtIndexPath(table, indexPath);
    Ref<UITableViewCell> cell = make<UITableViewCell>(UITableViewCellStyleSubtitle, nullptr);
    cell->setAccessoryType(UITableViewCellAccessoryNone);
    // The name is looked up from the address each time the row is drawn. The row falls back to the
    // prompt when no server is chosen and also when the browser has no name for the address.
    Ref<NSString> name = _syncServerURI ? XMLSyncServiceBrowser::allServersBrowser()->serverNameForURI(_syncServerURI.get())
                                        : nullptr;
    cell->textLabel()->setText(name ? name.get() : AppLocalizedString(NS("Choose Mac…")).get());
    return cell;
}

void SetUpBonjourSyncController::tableView_didSelectRowAtIndexPath(UITableView* table, NSIndexPath* indexPath) {
    if (section(indexPath) != ServerSection)
        return;
    table->deselectRowAtIndexPath_animated(indexPath, true);
    Ref<ChooseBonjourSyncServerController> chooser = make<ChooseBonjourSyncServerController>();
    chooser->setDelegate(this);
    if (!SyncSetUpIsPad()) {
        if (UINavigationController* navigation = navigationController())
            navigation->pushViewController_animated(chooser.get(), true);
        return;
    }
    // The popover gets a navigation controller of its own, as the chooser is not pushed on this
    // screen's stack here.
    Ref<UINavigationController> navigation = make<UINavigationController>(chooser.get());
    Ref<UIPopoverController> popover = make<UIPopoverController>(navigation.get());
    popover->setDelegate(this);
    popover->setPopoverContentSize(ChooserPopoverSize);
    popover->presentPopoverFromRect_inView_permittedArrowDirections_animated(table->rectForRowAtIndexPath(indexPath), table,
                                                                            UIPopoverArrowDirectionUp, true);
    // The popover must be held while it is visible; UIKit raises an exception if it is deallocated
    // before it is dismissed.
    _chooseBonjourPopoverController = popover;
}

void SetUpBonjourSyncController::chooseBounjourSyncServerController_didSelectServerControllerWithURI(
    ChooseBonjourSyncServerController* chooser, NSURL* uri) {
    Ref<SetUpBonjourSyncController> hold = this;
    // Stored first, because canSaveSettingsAndSync and the text of the reloaded row both read it.
    setSyncServerURI(uri);
    validateSyncButton();
    tableView()->reloadData();
    if (_chooseBonjourPopoverController) {
        _chooseBonjourPopoverController->dismissPopoverAnimated(true);
        _chooseBonjourPopoverController = nullptr;
    } else if (UINavigationController* navigation = chooser->navigationController();
               navigation && navigation->topViewController() == chooser) {
        // Done only while the chooser is still on top; otherwise the pop would remove a different
        // screen.
        navigation->popViewControllerAnimated(true);
    }
}

// Runs when the user taps outside the popover. Dropping the reference leaves the next choice to be
// judged by how its own chooser was opened.
void SetUpBonjourSyncController::popoverControllerDidDismissPopover(UIPopoverController*) {
    _chooseBonjourPopoverController = nullptr;
}

void SetUpBonjourSyncController::willRotateToInterfaceOrientation_duration(UIInterfaceOrientation orientation,
                                                                          NSTimeInterval duration) {
    SetUpSyncBaseController::willRotateToInterfaceOrientation_duration(orientation, duration);
    // The popover points at a row's rectangle, which rotation can move. UIKit does not tell the
    // delegate about a dismissal made in code, so the reference is cleared here as well.
    if (_chooseBonjourPopoverController)
        _chooseBonjourPopoverController->dismissPopoverAnimated(false);
    _chooseBonjourPopoverController = nullptr;
}

void SetUpBonjourSyncController::saveSettingsAndSync() {
    Ref<SetUpBonjourSyncController> hold = this;
    Ref<NSError> error;
    // SyncSetUpCompleted runs only if the address was accepted, and both steps report through the
    // same error. On failure the screen stays open with the choice intact.
    if (!XMLSyncManager::setSyncURI_error(_syncServerURI.get(), &error) || !SyncSetUpCompleted(&error)) {
        AppController::presentError(error.get());
        return;
    }
    dismissModal();
}
