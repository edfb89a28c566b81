/*
 * Builds the table of destinations and turns a tapped row into the next screen of an import or
 * export. The export flag picks the row count, the wording and the route after a tap, so it has to
 * be set before the table loads; it stays false for the import popover. A tap on a destination
 * first takes down the popover, then writes address and user name into the shared WebDAV
 * connection, and only then makes the next screen. The row number in section 0 doubles as the sync
 * type, both when drawing and when selecting, so row order and type constants must agree.
 */
#include "ui-library/iPad/Sync/YJISyncMenuController.h"

#include "file-store/DocumentStore/TQSDocumentStore.h"
#include "file-store/TQSURLFunctions.h"
#include "foundation/OpenStepExtensions/NSString+TQURLEncoding.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UINavigationItem.h"
#include "platform/UIKit/UITableView.h"
#include "platform/UIKit/UITableViewCell.h"
#include "ui-library/iPad/Sync/YJIExportOptionsController.h"
#include "ui-library/iPad/Sync/YJISyncAppRequests.h"
#include "ui-library/iPad/Sync/YJISyncSheets.h"
#include "ui-library/iPad/Sync/YJISyncTypes.h"
#include "ui-library/iPad/Sync/YJIWebDAVConnection.h"
#include "ui-library/iPad/Sync/YJIWebDAVSetup.h"
#include "ui-library/iPad/Sync/YJIWebDAVSyncListController.h"
#include "ui-toolkit/Buttons/YJIBarButtonItem.h"
#include "ui-toolkit/PopoverMenu/YJITableViewAdjustHeightToFitContents.h"
#include "ui-toolkit/ViewControllers/YJISheetNavigationController.h"
#include "ui-toolkit/YJILocalizedString.h"

VORN_DEFINE_CLASS(YJISyncMenuController, UITableViewController)

namespace {

// viewDidLoad gives the table this width, and showMenuFromBarItem later reads the popover's
// content size from the table's frame.
constexpr CGFloat MenuWidth = 320;
// Destination cells have a detail label and the samples cell has none. Separate identifiers keep a
// recycled samples cell from reaching a row that writes to its detail label.
constexpr NSString* DestinationReuseIdentifier = NS("ImportDocumentReuseIdentifier");
constexpr NSString* SamplesReuseIdentifier = NS("ResetSampleDocumentReuseIdentifier");

// Null and empty text both give the fallback, so a blank stored user name reads the same as a
// missing one.
Ref<NSString> detailOrNotLoggedIn(NSString* detail) {
    return detail && detail->length() ? Ref<NSString>(detail) : YJILocalizedString(NS("Not logged in"));
}

}  // namespace

YJISyncMenuController::YJISyncMenuController() : UITableViewController(UITableViewStyleGrouped) {}

YJISyncMenuController::~YJISyncMenuController() {
    // Another holder may keep the popover alive past this object; without a delegate it cannot
    // call back into a destroyed menu.
    if (_menuPopoverController)
        _menuPopoverController->setDelegate(nullptr);
}

Ref<NSURL> YJISyncMenuController::_urlFromPreference(TQPreference* preference) {
    Ref<NSString> text = preference ? preference->stringValue() : nullptr;
    if (!text || !text->length())
        return nullptr;
    Ref<NSURL> url = NSURL::URLWithString(text);
    // Text that does not parse as it stands gets a second try with its characters encoded. That
    // try can fail too, so callers must still expect null.
    return url ? url : NSURL::URLWithString(fullyEncodeAsIURI(text));
}

void YJISyncMenuController::displayInSheet() {
    auto menu = make<YJISyncMenuController>();
    // Set before the sheet receives the menu, because loading the table asks for section and row
    // counts that depend on the flag.
    menu->setIsExporting(true);
    auto sheet = make<YJISheetNavigationController>(menu.get());
    sheet->setModalPresentationStyle(UIModalPresentationFormSheet);
    sheet->setModalTransitionStyle(UIModalTransitionStyleCoverVertical);
    if (UIViewController* top = YJIAppController::controller() ? YJIAppController::controller()->topViewController()
                                                                : nullptr)
        top->presentModalViewController_animated(sheet, true);
    auto cancelItem = make<YJIBarButtonItem>();
    cancelItem->initWithBarButtonSystemItem_target_action(UIBarButtonSystemItemCancel, menu, "cancel:");
    menu->navigationItem()->setLeftBarButtonItem(cancelItem);
    menu->setTitle(YJILocalizedString(NS("Export")));
}

void YJISyncMenuController::viewDidLoad() {
    UITableViewController::viewDidLoad();
    CGRect frame = tableView()->frame();
    // Only the width is fixed here; the height follows from the rows in the next step.
    tableView()->setFrame(CGRectMake(frame.origin.x, frame.origin.y, MenuWidth, frame.size.height));
    YJITableViewAdjustHeightToFitContents(tableView());
}

void YJISyncMenuController::viewDidUnload() {
    _discardMenu();
    UITableViewController::viewDidUnload();
}

void YJISyncMenuController::showMenuFromBarItem(UIBarButtonItem* item) {
    // Hiding the popover from code keeps both controllers, so the next tap shows the same popover
    // object again. UIKit reports only dismissals by the user to the delegate, and that report is
    // what discards them.
    if (_menuPopoverController && _menuPopoverController->isPopoverVisible()) {
        _menuPopoverController->dismissPopoverAnimated(true);
        return;
    }
    UITableView* table = tableView();
    // The detail texts come from preferences that may have changed since the last showing. The
    // order matters: fresh rows, then the height that fits them, then the content size read from
    // the resulting frame.
    table->reloadData();
    YJITableViewAdjustHeightToFitContents(table);
    table->setScrollEnabled(false);
    setContentSizeForViewInPopover(table->frame().size);
    // The navigation controller holds this menu as its root while the menu holds it in turn. That
    // cycle lasts until _discardMenu breaks it.
    if (!_menuNavigationController) {
        _menuNavigationController = make<UINavigationController>(this);
        _menuNavigationController->setNavigationBarHidden(false);
        setTitle(YJILocalizedString(NS("Import Document…")));
    }
    if (!_menuPopoverController) {
        _menuPopoverController = make<UIPopoverController>(_menuNavigationController.get());
        _menuPopoverController->setDelegate(this);
    }
    // The application controller does the presenting and keeps track of the popover, which is why
    // popoverControllerDidDismissPopover has to tell it to forget a hidden one.
    if (YJIAppController* app = YJIAppController::controller())
        app->presentPopover_fromBarButtonItem_permittedArrowDirections_animated(_menuPopoverController, item,
                                                                                UIPopoverArrowDirectionUp, true);
}

void YJISyncMenuController::cancel(NSObject*) { YJICancelSyncSheet(this); }

// Does nothing when both members are already null, so unloading, dismissal and selection can each
// call it without a check. It lets go of the popover but does not hide it. Releasing the
// navigation controller may take away the last hold on this menu, so no member may be used after
// that.
void YJISyncMenuController::_discardMenu() {
    if (_menuPopoverController)
        _menuPopoverController->setDelegate(nullptr);
    _menuPopoverController = nullptr;
    // The navigation controller holds the menu; the menu lets go of it last.
    Ref<UINavigationController> navigation = std::move(_menuNavigationController);
}

void YJISyncMenuController::popoverControllerDidDismissPopover(UIPopoverController*) {
    _discardMenu();
    if (YJIAppController* app = YJIAppController::controller())
        app->forgetPossiblyVisiblePopoverIfAlreadyHidden();
}

NSInteger YJISyncMenuController::numberOfSectionsInTableView(UITableView*) { return _isExporting ? 1 : 2; }

NSInteger YJISyncMenuController::tableView_numberOfRowsInSection(UITableView*, NSInteger section) {
    if (section == 1)
        return 1;
    // The third row, the iTunes one, exists only for export. It has no case of its own and falls
    // to the default branches in drawing and selection.
    return _isExporting ? 3 : 2;
}

Ref<UITableViewCell> YJISyncMenuController::tableView_cellForRowAtIndexPath(UITableView* tableView,
                                                                           NSIndexPath* indexPath) {
    const bool samples = section(indexPath) == 1;
    NSString* identifier = samples ? SamplesReuseIdentifier : DestinationReuseIdentifier;
    Ref<UITableViewCell> cell = tableView->dequeueReusableCellWithIdentifier(identifier);
    if (!cell) {
        cell = make<UITableViewCell>(samples ? UITableViewCellStyleDefault : UITableViewCellStyleSubtitle, identifier);
        cell->setBackgroundColor(UIColor::whiteColor());
        cell->setOpaque(true);
    }
    if (samples) {
        cell->textLabel()->setText(cast<NSString>(YJISendToSyncApplication<id>("sampleDocumentsDirectoryTitle")));
        return cell;
    }
    switch (row(indexPath)) {
    case YJISyncTypeTarvelSyncServer:
        cell->textLabel()->setText(YJILocalizedString(_isExporting ? NS("Export to Tarvel Sync Server")
                                                                   : NS("Copy from Tarvel Sync Server")));
        cell->detailTextLabel()->setText(detailOrNotLoggedIn(YJISyncPreferenceString(YJITarvelSyncUsernamePreferenceKey)));
        break;
    case YJISyncTypeWebDAV: {
        cell->textLabel()->setText(YJILocalizedString(_isExporting ? NS("Export to WebDAV") : NS("Copy from WebDAV")));
        // The parsed address is shown rather than the stored text, so text that is no address
        // reads "Not logged in", in step with the tap, which then treats the address as missing.
        Ref<NSURL> address = _urlFromPreference(TQPreference::preferenceForKey(YJIWebDAVLocationPreferenceKey));
        cell->detailTextLabel()->setText(detailOrNotLoggedIn(address ? address->absoluteString() : nullptr));
        break;
    }
    default:
        cell->textLabel()->setText(YJILocalizedString(NS("Export to iTunes")));
        cell->detailTextLabel()->setText(YJILocalizedString(NS("Documents")));
        break;
    }
    return cell;
}

void YJISyncMenuController::tableView_didSelectRowAtIndexPath(UITableView*, NSIndexPath* indexPath) {
    // Discarding the menu's controllers below may drop the last other reference to this object;
    // the local one keeps it alive until the method returns.
    Ref<YJISyncMenuController> hold = this;
    if (_menuPopoverController)
        _menuPopoverController->dismissPopoverAnimated(true);
    _discardMenu();
    // Restoring the samples involves no account, so this row leaves before the shared connection
    // is touched.
    if (section(indexPath) == 1) {
        dismissModalViewControllerAnimated(true);
        YJISendToSyncApplication<void>("restoreSampleDocuments:", static_cast<NSObject*>(nullptr));
        return;
    }
    const NSUInteger syncType = NSUInteger(row(indexPath));
    Ref<NSURL> address;
    Ref<NSString> username;
    switch (syncType) {
    case YJISyncTypeTarvelSyncServer:
        // Read first because the account address is built from the user name.
        username = YJISyncPreferenceString(YJITarvelSyncUsernamePreferenceKey);
        address = TQSURLWithTrailingSlash(YJISyncAccountURL(YJISyncServerBaseURLPreferenceKey, username));
        break;
    case YJISyncTypeWebDAV:
        address = _urlFromPreference(TQPreference::preferenceForKey(YJIWebDAVLocationPreferenceKey));
        username = YJISyncPreferenceString(YJIWebDAVUsernamePreferenceKey);
        break;
    // The documents folder goes through the same connection as the servers, with a file URL and a
    // fixed user name in place of an account.
    default:
        address = TQSDocumentStore::userDocumentsDirectoryURL();
        username = NS("local");
        break;
    }
    YJIWebDAVConnection* connection = YJIWebDAVConnection::sharedConnection();
    // The connection is shared, so both values are replaced at each tap on a destination, even
    // when the account turns out to be incomplete.
    connection->setAddress(TQSURLWithTrailingSlash(address));
    connection->setUsername(username);

    Ref<UIViewController> next;
    // iTunes skips the account check. The servers need an address and a user name that is not
    // empty: a WebDAV location stored without a user name still leads to the sign-in screen.
    if (syncType == YJISyncTypeITunes || (address && username && username->length())) {
        if (_isExporting) {
            // The format chooser is pushed onto the navigation controller the menu already sits
            // in, so this route returns before the sheet is replaced.
            auto options = make<YJIExportOptionsController>(YJIExportTypeServer);
            options->setSyncType(syncType);
            if (UINavigationController* navigation = navigationController())
                navigation->pushViewController_animated(options, true);
            return;
        }
        next = Ref<UIViewController>(make<YJIWebDAVSyncListController>(syncType, false));
    } else {
        auto setup = make<YJIWebDAVSetup>();
        setup->setSyncType(syncType);
        setup->setIsExporting(_isExporting);
        next = Ref<UIViewController>(setup);
    }
    YJIReplaceSyncSheet(this, next);
}

// The Cancel button in displayInSheet names its action by the string "cancel:"; this registration
// ties that string to the method.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool syncMenuRegistered =
    registerMethod<&YJISyncMenuController::cancel>(YJISyncMenuController::classObject(), "cancel:");
VORN_LOAD_TIME_REGISTRATION_END
