/*
 * Shows the chooser for a sync method and carries out the choices that need no further screen.
 * Tapping a method or the import row pushes a set-up screen that takes over the row's texts.
 * Outside the first run, tapping the row for not syncing changes just a pending flag, which the
 * checkmarks, the mail row and the Done button follow; the sync manager is changed when Done is
 * tapped. In the first run that same tap takes effect at once and closes the first-run screen.
 */
#include "app/Sync/SetUpSyncManuallyController.h"

#include "app/Classes/AppController.h"
#include "app/Classes/AppLocalizedString.h"
#include "app/Sync/FirstRunController.h"
#include "app/Sync/SetUpBonjourSyncController.h"
#include "app/Sync/SetUpSyncViaSharedSettingsController.h"
#include "app/Sync/SetUpTarvelSyncServerController.h"
#include "app/Sync/SetUpWebDAVSyncController.h"
#include "app/Sync/SyncSetUpSupport.h"
#include "app/UIKit-Extensions/UIColor+VornExtensions.h"
#include "foundation/Base/KZProgrammerErrors.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSURL.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIImageView.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UINavigationController.h"
#include "sync/Manager/XMLSyncManager.h"
#include "ui-toolkit/ViewControllers/UIViewController+YJIExtensions.h"

VORN_DEFINE_CLASS(SetUpSyncManuallyController, UITableViewController)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool cancelRegistered =
    registerMethod<&SetUpSyncManuallyController::cancel>(SetUpSyncManuallyController::classObject(), "cancel:");
[[maybe_unused]] static const bool doneRegistered =
    registerMethod<&SetUpSyncManuallyController::done>(SetUpSyncManuallyController::classObject(), "done:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// Picks the wording before localising it, so both strings are keys to be translated.
Ref<NSString> byIdiom(NSString* pad, NSString* phone) { return AppLocalizedString(SyncSetUpIsPad() ? pad : phone); }

// The sync type each row of the methods section sets up.
constexpr NSInteger MethodRowTypes[] = {XMLSyncTypeSyncService, XMLSyncTypeBonjour, XMLSyncTypeWebDAV};

bool isFirstRun() { return FirstRunController::isPerformingFirstRunSetup(); }

}  // namespace

SetUpSyncManuallyController::SetUpSyncManuallyController(UITableViewStyle style) : UITableViewController(style) {}

// Raises for a type outside the five cases. The local folder type has no row in this table and
// gets an empty text instead of raising.
Ref<NSString> SetUpSyncManuallyController::localizedNameForSyncType(NSInteger type) {
    switch (type) {
    case XMLSyncTypeNone: return AppLocalizedString(NS("Don’t Sync"));
    case XMLSyncTypeBonjour: return byIdiom(NS("Sync with Vornix for Mac via Wi-Fi"), NS("Mac via Wi-Fi"));
    case XMLSyncTypeLocalFolder: return NS("");
    case XMLSyncTypeWebDAV: return byIdiom(NS("Custom Sync with WebDAV"), NS("Custom (WebDAV)"));
    case XMLSyncTypeSyncService: return byIdiom(NS("Sync with Tarvel Sync Server"), NS("Tarvel Sync Server"));
    default: KZRaiseAbstractImplementation(classObject(), "localizedNameForSyncType:", __FILE__, __LINE__);
    }
}

Ref<NSString> SetUpSyncManuallyController::localizedDescriptionForSyncType(NSInteger type) {
    switch (type) {
    case XMLSyncTypeNone: return AppLocalizedString(NS("Use Vornix on this device only."));
    case XMLSyncTypeBonjour:
        return byIdiom(NS("Sync directly to Vornix for Mac over your own wireless network."),
                       NS("Sync directly to Vornix for Mac."));
    case XMLSyncTypeLocalFolder: return NS("");
    case XMLSyncTypeWebDAV:
        return byIdiom(NS("Sync to your own WebDAV-compatible server over the Internet."),
                       NS("Sync to your own compatible server."));
    case XMLSyncTypeSyncService: return AppLocalizedString(NS("Sync with our own free service."));
    default: KZRaiseAbstractImplementation(classObject(), "localizedDescriptionForSyncType:", __FILE__, __LINE__);
    }
}

// Serves the settings section, whose rows stand for actions and not for sync types; other index
// paths raise.
Ref<NSString> SetUpSyncManuallyController::localizedNameForIndexPath(NSIndexPath* indexPath) {
    if (section(indexPath) == SettingsSection && row(indexPath) == 0)
        return byIdiom(NS("Import Settings from Vornix for Mac"), NS("Import Settings from Mac"));
    if (section(indexPath) == SettingsSection && row(indexPath) == 1)
        return byIdiom(NS("Send Sync Settings via Email…"), NS("Send Settings via Email…"));
    KZRaiseAbstractImplementation(classObject(), "localizedNameForIndexPath:", __FILE__, __LINE__);
}

Ref<NSString> SetUpSyncManuallyController::localizedDescriptionForIndexPath(NSIndexPath* indexPath) {
    if (section(indexPath) == SettingsSection && row(indexPath) == 0)
        return SyncSetUpIsPad() ? AppLocalizedString(NS("Start by clicking Share Settings in Vornix for Mac Preferences."))
                                : Ref<NSString>(NS(""));
    if (section(indexPath) == SettingsSection && row(indexPath) == 1)
        return SyncSetUpIsPad() ? AppLocalizedString(NS("Open the message and tap the included link to start syncing."))
                                : Ref<NSString>(NS(""));
    KZRaiseAbstractImplementation(classObject(), "localizedDescriptionForIndexPath:", __FILE__, __LINE__);
}

// A pending choice not to sync outranks the sync manager's type, so the table can show the choice
// before Done puts it into effect.
NSInteger SetUpSyncManuallyController::_effectiveSyncType() const {
    return _dontSyncSelected ? XMLSyncTypeNone : XMLSyncManager::syncType();
}

// Both are needed: a sync type in effect, so that there are settings to send, and a device able to
// send mail. While not syncing is pending the answer is false, even though the manager still has
// its type.
bool SetUpSyncManuallyController::_canSendSettingsViaEmail() const {
    return _effectiveSyncType() != XMLSyncTypeNone && MFMailComposeViewController::canSendMail();
}

void SetUpSyncManuallyController::viewDidLoad() {
    UITableViewController::viewDidLoad();
    UITableView* table = tableView();
    table->setScrollEnabled(!SyncSetUpIsPad());
    table->setSeparatorStyle(SyncSetUpIsPad() ? UITableViewCellSeparatorStyleSingleLineEtched
                                              : UITableViewCellSeparatorStyleSingleLine);
    table->setRowHeight(SyncSetUpRowHeight());
    setTitle(AppLocalizedString(SyncSetUpIsPad() || isFirstRun() ? NS("Sync Setup") : NS("Sync Settings")).get());
    _updateDoneButtonItemForEffectiveSyncType();
    _configureBarButtonItems();
    // This item is what the screens pushed from here show as their back button. It has no target
    // or action, since the navigation controller does the popping.
    navigationItem()->setBackBarButtonItem(UIBarButtonItem::itemWithTitle_style_target_action(
                                               AppLocalizedString(NS("Sync Method")).get(), UIBarButtonItemStyleBordered,
                                               nullptr, "")
                                               .get());
    if (isFirstRun() && !SyncSetUpIsPad()) {
        table->setBackgroundColor(
            UIColor::colorWithPatternImage(UIImage::imageNamed(NS("WelcomeSplashBackground.png")).get()).get());
    }
}

void SetUpSyncManuallyController::viewWillAppear(bool animated) {
    UITableViewController::viewWillAppear(animated);
    // Brings the bar back if the screen before this one had hidden it.
    if (UINavigationController* navigation = navigationController())
        navigation->setNavigationBarHidden_animated(false, animated);
}

bool SetUpSyncManuallyController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    if (isFirstRun() && !SyncSetUpIsPad())
        return orientation == UIInterfaceOrientationPortrait;
    return YJI_defaultShouldAutorotateToInterfaceOrientation(this, orientation);
}

// Done is shown only while not syncing is pending, because the other choices are completed on
// their own screens. An item already in place is kept, so repeated calls do not replace it.
void SetUpSyncManuallyController::_updateDoneButtonItemForEffectiveSyncType() {
    UINavigationItem* item = navigationItem();
    if (_dontSyncSelected && !item->rightBarButtonItem())
        item->setRightBarButtonItem(
            UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemDone, this, "done:").get());
    else if (!_dontSyncSelected)
        item->setRightBarButtonItem(nullptr);
}

// The first run is tested first, so there the tablet gets neither a back button nor Cancel.
// Outside it the tablet gets Cancel, and the phone keeps its back button.
void SetUpSyncManuallyController::_configureBarButtonItems() {
    if (isFirstRun())
        navigationItem()->setHidesBackButton(true);
    else if (SyncSetUpIsPad())
        navigationItem()->setLeftBarButtonItem(
            UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemCancel, this, "cancel:").get());
}

NSInteger SetUpSyncManuallyController::tableView_numberOfRowsInSection(UITableView*, NSInteger section) {
    switch (section) {
    // Must equal the length of MethodRowTypes, which is indexed by row without a check.
    case MethodsSection: return 3;
    case SettingsSection: return isFirstRun() ? 1 : 2;
    default: return 1;
    }
}

Ref<UITableViewCell> SetUpSyncManuallyController::tableView_cellForRowAtIndexPath(UITableView* table,
                                                                                 NSIndexPath* indexPath) {
    const NSInteger sectionIndex = section(indexPath), rowIndex = row(indexPath);
    // The first method row has a reuse identifier of its own, so its cells are not handed to other
    // rows.
    const bool serviceRow = sectionIndex == MethodsSection && rowIndex == 0;
    NSString* identifier = serviceRow ? NS("SETUP_TARVEL_SYNC_SERVER_ROW") : NS("SetUpSyncCell");
    Ref<UITableViewCell> cell = table->dequeueReusableCellWithIdentifier(identifier);
    if (!cell) {
        cell = make<UITableViewCell>(UITableViewCellStyleSubtitle, identifier);
        cell->detailTextLabel()->setNumberOfLines(1);
        if (SyncSetUpIsPad())
            cell->detailTextLabel()->setFont(UIFont::systemFontOfSize(UIFont::smallSystemFontSize()).get());
    } else if (UIView* badge = cell->contentView()->viewWithTag(BadgeImageViewTag)) {
        badge->removeFromSuperview();
    }
    // A reused cell keeps the look of its last row, such as the grey text of a disabled mail row,
    // so these are set back before the row's own look is applied.
    cell->setAccessoryType(UITableViewCellAccessoryNone);
    cell->setSelectionStyle(UITableViewCellSelectionStyleBlue);
    cell->textLabel()->setTextColor(UIColor::blackColor().get());
    cell->detailTextLabel()->setTextColor(UIColor::grayColor().get());

    if (sectionIndex == SettingsSection) {
        cell->textLabel()->setText(localizedNameForIndexPath(indexPath).get());
        cell->detailTextLabel()->setText(localizedDescriptionForIndexPath(indexPath).get());
        cell->imageView()->setImage(SyncSetUpClearCheckImage());
        cell->imageView()->setHighlightedImage(nullptr);
        if (rowIndex == 0) {
            cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
        } else if (!_canSendSettingsViaEmail()) {
            // Greys the row and drops its highlight; a tap still arrives and is refused in
            // tableView_didSelectRowAtIndexPath().
            cell->textLabel()->setTextColor(UIColor::grayColor().get());
            cell->detailTextLabel()->setTextColor(UIColor::grayColor().get());
            cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
        }
        return cell;
    }
    // Row 1 of the methods gives Bonjour, for example; the remaining section is the single row for
    // not syncing.
    const NSInteger type = sectionIndex == MethodsSection ? MethodRowTypes[rowIndex] : NSInteger(XMLSyncTypeNone);
    cell->textLabel()->setText(localizedNameForSyncType(type).get());
    cell->detailTextLabel()->setText(localizedDescriptionForSyncType(type).get());
    _configureTableViewCell_withCheckImageForSyncType(cell.get(), type);
    return cell;
}

void SetUpSyncManuallyController::_configureTableViewCell_withCheckImageForSyncType(UITableViewCell* cell,
                                                                                    NSInteger type) {
    if (type != XMLSyncTypeNone)
        cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
    // No method counts as chosen during the first run, so no row is checked.
    if (isFirstRun()) {
        cell->imageView()->setImage(SyncSetUpClearCheckImage());
        cell->imageView()->setHighlightedImage(nullptr);
        return;
    }
    // Compares with the effective type, so a pending choice moves the check to the last row before
    // the manager changes. Both branches set the image and the highlighted image because the cell
    // may be a reused one.
    if (type == _effectiveSyncType()) {
        cell->imageView()->setImage(UIImage::imageNamed(NS("BlueCheck.png")).get());
        cell->imageView()->setHighlightedImage(UIImage::imageNamed(NS("WhiteCheck.png")).get());
        cell->textLabel()->setTextColor(UIColor_VornExtensions::selectedOptionColor().get());
    } else {
        cell->imageView()->setImage(SyncSetUpClearCheckImage());
        cell->imageView()->setHighlightedImage(nullptr);
        cell->textLabel()->setTextColor(UIColor::blackColor().get());
    }
}

// Sends the tap on by section and deselects at the end, whichever branch ran. The controller is
// held because dismissing the first-run screen can release it before the method has finished.
void SetUpSyncManuallyController::tableView_didSelectRowAtIndexPath(UITableView* table, NSIndexPath* indexPath) {
    Ref<SetUpSyncManuallyController> hold = this;
    const NSInteger sectionIndex = section(indexPath), rowIndex = row(indexPath);
    if (sectionIndex == MethodsSection) {
        switch (MethodRowTypes[rowIndex]) {
        case XMLSyncTypeSyncService: pushSetUpScreen(make<SetUpTarvelSyncServerController>().get(), indexPath); break;
        case XMLSyncTypeBonjour: pushSetUpScreen(make<SetUpBonjourSyncController>().get(), indexPath); break;
        default: pushSetUpScreen(make<SetUpWebDAVSyncController>().get(), indexPath); break;
        }
    } else if (sectionIndex == SettingsSection && rowIndex == 0) {
        Ref<SetUpSyncViaSharedSettingsController> screen = make<SetUpSyncViaSharedSettingsController>();
        // Importing settings is not one of the sync types, so its screen shows no checkmark beside
        // the method.
        screen->setShowsSelectedModeCheckmark(false);
        pushSetUpScreen(screen.get(), indexPath);
    } else if (sectionIndex == SettingsSection) {
        if (_canSendSettingsViaEmail())
            composeSettingsMail();
    } else if (isFirstRun()) {
        _performSetupForDontSync();
        if (FirstRunController* firstRun = FirstRunController::currentFirstRunController()) {
            const UIViewController::Completion nothing = [] {};
            firstRun->dismissViewControllerAnimated_completion(true, &nothing);
        }
    } else {
        // Works as a toggle. With WebDAV in effect the first tap sets the flag and the type reads
        // as none; a second tap finds none in effect, clears the flag, and WebDAV is checked
        // again. If the manager itself has no sync type, the flag stays false and no Done button
        // appears.
        _dontSyncSelected = _effectiveSyncType() != XMLSyncTypeNone;
        table->reloadData();
        _updateDoneButtonItemForEffectiveSyncType();
    }
    table->deselectRowAtIndexPath_animated(indexPath, false);
}

// Takes the texts from the row on screen, so the next screen shows the same wording. If the row
// has no visible cell, the screen is pushed without them.
void SetUpSyncManuallyController::pushSetUpScreen(SetUpSyncBaseController* screen, NSIndexPath* indexPath) {
    Ref<SetUpSyncBaseController> hold = screen;
    if (UITableViewCell* cell = tableView()->cellForRowAtIndexPath(indexPath)) {
        screen->setSyncMethodText(cell->textLabel()->text());
        screen->setSyncMethodDetailText(cell->detailTextLabel()->text());
    }
    if (UINavigationController* navigation = navigationController())
        navigation->pushViewController_animated(screen, true);
}

Ref<NSString> SetUpSyncManuallyController::_settingsEmailSubject() {
    return AppLocalizedString(NS("Vornix Sync Settings"));
}

Ref<NSString> SetUpSyncManuallyController::_settingsEmailBody(Ref<NSError>*) {
    Ref<NSURL> link = XMLSyncManager::createSettingsURL();
    if (!link)
        return nullptr;
    // The link is wrapped first and then placed in the translated sentence, which has one
    // placeholder on a line of its own.
    Ref<NSString> wrapped = NSString::stringWithFormat(NS("<%@>"), link->absoluteString());
    return NSString::stringWithFormat(
        AppLocalizedString(NS("Tap the following link to configure your Vornix sync location.\n\n%@\n")).get(),
        wrapped);
}

void SetUpSyncManuallyController::composeSettingsMail() {
    Ref<NSError> error;
    Ref<NSString> body = _settingsEmailBody(&error);
    if (!body) {
        AppController::presentError(error.get());
        return;
    }
    Ref<MFMailComposeViewController> composer = make<MFMailComposeViewController>();
    composer->setSubject(_settingsEmailSubject().get());
    composer->setMessageBody_isHTML(body.get(), false);
    // The composer reports back through this delegate, which is where it is dismissed; without it
    // the mail sheet would stay open.
    composer->mailComposeDelegate = this;
    presentModalViewController_animated(composer.get(), true);
}

void SetUpSyncManuallyController::mailComposeController_didFinishWithResult_error(MFMailComposeViewController* composer,
                                                                                 MFMailComposeResult result,
                                                                                 NSError* error) {
    // Holds the error through the dismissal, in case the composer was what kept it alive. Sent,
    // saved and cancelled mails end without a message.
    Ref<NSError> failure = error;
    composer->dismissModalViewControllerAnimated(true);
    if (result == MFMailComposeResultFailed)
        AppController::presentError(failure.get());
}

// With a data store present, not syncing is set by giving the sync manager a null URI. Without
// one, a local store is created instead.
void SetUpSyncManuallyController::_performSetupForDontSync() {
    if (AppController::localDataStoreExists()) {
        Ref<NSError> error;
        if (!XMLSyncManager::setSyncURI_error(nullptr, &error))
            AppController::presentError(error.get());
    } else if (AppController* application = AppController_Common::appController()) {
        application->createLocalDataStore();
    }
}

// Applies the choice before closing, and does so even when nothing presents the screen. The tablet
// closes with an animation; the phone closes without one and has its status bar style restored.
void SetUpSyncManuallyController::done(NSObject*) {
    Ref<SetUpSyncManuallyController> hold = this;
    _performSetupForDontSync();
    UIViewController* presenter = presentingViewController();
    if (!presenter)
        return;
    if (SyncSetUpIsPad()) {
        presenter->dismissModalViewControllerAnimated(true);
    } else {
        presenter->dismissModalViewControllerAnimated(false);
        UIApplication::sharedApplication()->setStatusBarStyle_animated(AppController_Common::defaultStatusBarStyle(),
                                                                      true);
    }
}

// Leaves the sync manager as it was, so a pending choice not to sync does not take effect. The
// tablet closes the sheet, and the phone pops the screen.
void SetUpSyncManuallyController::cancel(NSObject*) {
    if (SyncSetUpIsPad()) {
        if (UIViewController* presenter = presentingViewController())
            presenter->dismissModalViewControllerAnimated(true);
    } else if (UINavigationController* navigation = navigationController()) {
        navigation->popViewControllerAnimated(true);
    }
}

// The chooser is wrapped in a navigation controller because it pushes the set-up screens and puts
// its buttons in the bar. The presentation keeps both alive after the local references end.
void PresentSetUpSyncManuallyControllerModalForViewController(UIViewController* controller) {
    Ref<SetUpSyncManuallyController> chooser = make<SetUpSyncManuallyController>(UITableViewStyleGrouped);
    Ref<UINavigationController> navigation = make<UINavigationController>(chooser.get());
    navigation->setNavigationBarHidden(false);
    navigation->setModalPresentationStyle(UIModalPresentationFormSheet);
    navigation->setModalTransitionStyle(UIModalTransitionStyleCoverVertical);
    controller->presentModalViewController_animated(navigation.get(), true);
}
