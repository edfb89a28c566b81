/*
 * Carries a shared configuration from a Bonjour find to stored preferences. The browser's
 * callbacks add and remove entries in _services, which backs the table's second section, and a tap
 * sets or clears _selectedNetService, on which canSaveSettingsAndSync depends. Saving decodes the
 * selected service's TXT record, checks it as a whole, stores it and then completes the set-up.
 * Appearing and returning to the foreground start the search; disappearing and entering the
 * background stop it, which empties the list and the selection together. The table must be told of
 * each change to _services, as its row count comes from there.
 */
#include "app/Sync/SetUpSyncViaSharedSettingsController.h"

#include <cmath>
#include <limits>

#include "app/Classes/AppController.h"
#include "app/Classes/AppLocalizedString.h"
#include "app/Sync/SyncSetUpCompletion.h"
#include "foundation/Preferences/TQPreference.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSURL.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIAlertView.h"
#include "platform/UIKit/UIApplicationNotificationNames.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIImageView.h"
#include "platform/UIKit/UILabel.h"
#include "sync/Bonjour/XMLSyncServiceBrowser.h"
#include "sync/Bonjour/XMLSyncTXTRecord.h"
#include "sync/Manager/XMLSyncManager.h"
#include "sync/Manager/XMLSyncSharedSettings.h"

VORN_DEFINE_CLASS(SetUpSyncViaSharedSettingsController, SetUpSyncBaseController)

using Controller = SetUpSyncViaSharedSettingsController;
// Pairs each outlet's name with its getter and setter, so that it can be set by name. An outlet
// left unset stays null, which the layout and header methods below allow for.
VORN_PROPERTIES(SetUpSyncViaSharedSettingsController,
                VORN_PROPERTY(syncSectionHeaderView, &Controller::syncSectionHeaderView,
                              &Controller::setSyncSectionHeaderView),
                VORN_PROPERTY(firstStepHeaderIconView, &Controller::firstStepHeaderIconView,
                              &Controller::setFirstStepHeaderIconView),
                VORN_PROPERTY(secondStepHeaderIconView, &Controller::secondStepHeaderIconView,
                              &Controller::setSecondStepHeaderIconView),
                VORN_PROPERTY(firstStepTitleLabel, &Controller::firstStepTitleLabel, &Controller::setFirstStepTitleLabel),
                VORN_PROPERTY(firstStepDetailLabel, &Controller::firstStepDetailLabel,
                              &Controller::setFirstStepDetailLabel),
                VORN_PROPERTY(secondStepTitleLabel, &Controller::secondStepTitleLabel,
                              &Controller::setSecondStepTitleLabel),
                VORN_PROPERTY(secondStepDetailLabel, &Controller::secondStepDetailLabel,
                              &Controller::setSecondStepDetailLabel))

namespace {

constexpr NSString* ServiceCellIdentifier = NS("SyncSettingsCell");

Ref<NSIndexPath> serviceRow(NSInteger row) { return indexPathForRow_inSection(row, Controller::ServicesSection); }

// How much taller the label must be to show all its text at its width; it is then sized so.
CGFloat growLabelToFit(UILabel* label) {
    if (!label)
        return 0;
    const CGRect frame = label->frame();
    // The unbounded height leaves the label's width as the only limit on wrapping.
    const CGFloat needed =
        label->sizeThatFits(CGSizeMake(frame.size.width, std::numeric_limits<CGFloat>::max())).height;
    // Rounding up keeps a fraction of a point from clipping the last line.
    label->setFrame(CGRectMake(frame.origin.x, frame.origin.y, frame.size.width, std::ceil(needed)));
    // A frame 40 high whose text needs 60.3 becomes 61 high and gives 21. Text that needs only 30
    // gives -10, and the views below then move up instead.
    return std::ceil(needed) - frame.size.height;
}

void moveDown(UIView* view, CGFloat distance) {
    if (!view)
        return;
    CGRect frame = view->frame();
    frame.origin.y += distance;
    view->setFrame(frame);
}

}  // namespace

// The array is made once and afterwards only filled and emptied, so the other methods use
// _services without a null check.
SetUpSyncViaSharedSettingsController::SetUpSyncViaSharedSettingsController() : _services(NSMutableArray::array()) {}

// Uses stopSearch rather than _stopServiceBrowser, which would also reload the table and
// revalidate the button of a screen that is being destroyed.
SetUpSyncViaSharedSettingsController::~SetUpSyncViaSharedSettingsController() {
    _destroyReachabilityInstance();
    stopSearch();
}

void Controller::setSyncSectionHeaderView(UIView* view) { _syncSectionHeaderView = view; }
void Controller::setFirstStepHeaderIconView(UIImageView* view) { _firstStepHeaderIconView = view; }
void Controller::setSecondStepHeaderIconView(UIImageView* view) { _secondStepHeaderIconView = view; }
void Controller::setFirstStepTitleLabel(UILabel* label) { _firstStepTitleLabel = label; }
void Controller::setFirstStepDetailLabel(UILabel* label) { _firstStepDetailLabel = label; }
void Controller::setSecondStepTitleLabel(UILabel* label) { _secondStepTitleLabel = label; }
void Controller::setSecondStepDetailLabel(UILabel* label) { _secondStepDetailLabel = label; }

void SetUpSyncViaSharedSettingsController::viewDidLoad() {
    SetUpSyncBaseController::viewDidLoad();
    _layoutSyncSectionHeaderView();
    // Both handlers look at _netServiceBrowser first, because these notifications also arrive
    // while no search is running.
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    center->addObserver_selector_name_object(
        this, [this](NSNotification* notification) { _applicationDidEnterBackground(notification); },
        UIApplicationDidEnterBackgroundNotification, nullptr);
    center->addObserver_selector_name_object(
        this, [this](NSNotification* notification) { _applicationWillEnterForeground(notification); },
        UIApplicationWillEnterForegroundNotification, nullptr);
}

// Sets the texts first and measures afterwards, since the growth of a label depends on the text it
// holds. Only the two detail labels are resized; the titles keep the height they came with.
void SetUpSyncViaSharedSettingsController::_layoutSyncSectionHeaderView() {
    if (_firstStepTitleLabel)
        _firstStepTitleLabel->setText(AppLocalizedString(NS("First, set up Vornix synchronization on your Mac.")).get());
    if (_firstStepDetailLabel)
        _firstStepDetailLabel->setText(
            AppLocalizedString(NS("In Vornix 1.5 or later, open Sync Preferences. Choose Tarvel Sync Server, Bonjour, or "
                                  "Advanced, then sync to put your database on the server."))
                .get());
    if (_secondStepTitleLabel)
        _secondStepTitleLabel->setText(
            AppLocalizedString(NS("Then, get the sync settings from your Mac to this device.")).get());
    if (_secondStepDetailLabel)
        _secondStepDetailLabel->setText(
            AppLocalizedString(NS("Click the Share Settings button on your Mac, then tap your user name in the list "
                                  "below.\n\nIf you don't see your name in the list, click the Send Settings button on "
                                  "the Mac to transfer your configuration by email instead."))
                .get());

    // Everything of the second step lies below the first detail label, so its icon, title and
    // detail all shift by the same amount and keep their spacing.
    const CGFloat firstGrowth = growLabelToFit(_firstStepDetailLabel.get());
    moveDown(_secondStepHeaderIconView.get(), firstGrowth);
    moveDown(_secondStepTitleLabel.get(), firstGrowth);
    moveDown(_secondStepDetailLabel.get(), firstGrowth);
    // Nothing lies below this label, so its growth moves no view and only adds to the header's
    // height. Growths of 21 and 34 make the header 55 taller.
    const CGFloat secondGrowth = growLabelToFit(_secondStepDetailLabel.get());
    if (_syncSectionHeaderView) {
        CGRect frame = _syncSectionHeaderView->frame();
        frame.size.height += firstGrowth + secondGrowth;
        _syncSectionHeaderView->setFrame(frame);
    }
}

void SetUpSyncViaSharedSettingsController::viewWillAppear(bool animated) {
    SetUpSyncBaseController::viewWillAppear(animated);
    // The placeholder row reads _reachability, and without it the empty list would say there is no
    // Wi-Fi even on a working network.
    _createReachabilityInstance();
    _startServiceBrowser();
}

void SetUpSyncViaSharedSettingsController::viewWillDisappear(bool animated) {
    SetUpSyncBaseController::viewWillDisappear(animated);
    _destroyReachabilityInstance();
    // This also drops the selection, so a user who comes back to the screen picks again from a
    // fresh list.
    _stopServiceBrowser();
}

// A selection does not survive the background either: the service behind it is stopped and must be
// found again.
void SetUpSyncViaSharedSettingsController::_applicationDidEnterBackground(NSNotification*) {
    if (_netServiceBrowser)
        _stopServiceBrowser();
}

void SetUpSyncViaSharedSettingsController::_applicationWillEnterForeground(NSNotification*) {
    // The null check keeps a search that is already running from being replaced by a second one.
    if (isViewLoaded() && !_netServiceBrowser)
        _startServiceBrowser();
}

void SetUpSyncViaSharedSettingsController::_createReachabilityInstance() {
    // An instance that is still there keeps its delegate and is used again.
    if (_reachability)
        return;
    _reachability = NetReachability::initWithDefaultRoute(false);
    // Creation may give null; the table then treats the device as being without Wi-Fi.
    if (_reachability)
        _reachability->setDelegate(this);
}

void SetUpSyncViaSharedSettingsController::_destroyReachabilityInstance() {
    // The delegate is cleared before the reference is dropped, so that an instance still held
    // elsewhere cannot call back into this controller.
    if (_reachability)
        _reachability->setDelegate(nullptr);
    _reachability = nullptr;
}

void SetUpSyncViaSharedSettingsController::_startServiceBrowser() {
    XMLSyncServiceBrowser::allServersBrowser();
    _netServiceBrowser = make<NSNetServiceBrowser>();
    // The delegate is set before the search begins, so no find can go unreported.
    _netServiceBrowser->setDelegate(this);
    _netServiceBrowser->searchForServicesOfType_inDomain(SharedSettingsServiceType, SharedSettingsServiceDomain);
}

void SetUpSyncViaSharedSettingsController::stopSearch() {
    // The browser goes first, so that it adds no service while the list is being taken down.
    if (_netServiceBrowser) {
        _netServiceBrowser->stop();
        _netServiceBrowser->setDelegate(nullptr);
        _netServiceBrowser = nullptr;
    }
    // Each service has been resolving and monitoring since it was found, so both are ended here,
    // and the delegate is cleared in case something else keeps the service alive.
    for (const id& object : *_services) {
        auto* service = cast<NSNetService>(object.get());
        service->stop();
        service->stopMonitoring();
        service->setDelegate(nullptr);
    }
    _services->removeAllObjects();
}

// The order matters: the list and the selection are emptied first, so the reload shows the
// placeholder row and the button is validated against no selection.
void SetUpSyncViaSharedSettingsController::_stopServiceBrowser() {
    stopSearch();
    _selectedNetService = nullptr;
    reloadTable();
    validateSyncButton();
}

// Asking for tableView() would load the view if it were not there yet, so callbacks that come
// before that are ignored here; the table reads _services when it first loads.
void SetUpSyncViaSharedSettingsController::reloadTable() {
    if (isViewLoaded())
        tableView()->reloadData();
}

void SetUpSyncViaSharedSettingsController::netServiceBrowser_didFindService_moreComing(NSNetServiceBrowser*,
                                                                                      NSNetService* service, bool) {
    service->resolveWithTimeout(SharedSettingsResolveTimeout);
    service->startMonitoring();
    service->setDelegate(this);
    // The array's reference keeps the service alive while it resolves; its row reads
    // "Resolving..." until a host name is known.
    _services->addObject(service);
    if (!isViewLoaded())
        return;
    UITableView* table = tableView();
    // The table still reports the rows it last loaded. For the first service that is 1, the
    // placeholder, which equals the new count of 1, so the placeholder fades out and the service's
    // row fades in. For a second service it is 1 against 2, and the table is reloaded instead.
    if (table->numberOfRowsInSection(ServicesSection) == NSInteger(_services->count())) {
        table->beginUpdates();
        table->deleteRowsAtIndexPaths_withRowAnimation(NSArray::arrayWithObject(serviceRow(0).get()).get(),
                                                       UITableViewRowAnimationFade);
        table->insertRowsAtIndexPaths_withRowAnimation(
            NSArray::arrayWithObject(serviceRow(NSInteger(_services->count()) - 1).get()).get(),
            UITableViewRowAnimationFade);
        table->endUpdates();
    } else {
        table->reloadData();
    }
}

void SetUpSyncViaSharedSettingsController::netServiceBrowser_didRemoveService_moreComing(NSNetServiceBrowser*,
                                                                                        NSNetService* service, bool) {
    // The list or the selection may hold the last reference to the service, and both may let go of
    // it below while it is still being used.
    Ref<NSNetService> hold = service;
    // Compared with isEqual because the browser may report an equal object rather than the one
    // that was selected.
    if (_selectedNetService && _selectedNetService->isEqual(service)) {
        _selectedNetService = nullptr;
        validateSyncButton();
    }
    // A service that was never listed, or was already cleared by stopSearch, leaves the table as
    // it is.
    const NSUInteger index = _services->indexOfObject(service);
    if (index == static_cast<NSUInteger>(NSNotFound))
        return;
    // The delegate is cleared on the listed object, which is the one that got it and need not be
    // the object passed in.
    cast<NSNetService>(_services->objectAtIndex(index))->setDelegate(nullptr);
    _services->removeObjectAtIndex(index);
    if (!isViewLoaded())
        return;
    UITableView* table = tableView();
    // An index beyond the rows the table has loaded means it has not caught up with _services, and
    // deleting that row would be invalid.
    if (NSInteger(index) < table->numberOfRowsInSection(ServicesSection)) {
        table->beginUpdates();
        table->deleteRowsAtIndexPaths_withRowAnimation(NSArray::arrayWithObject(serviceRow(NSInteger(index)).get()).get(),
                                                       UITableViewRowAnimationFade);
        // Removing the last service brings the placeholder back in the same update: one row goes
        // and one comes, matching the count of 1 that an empty list reports. Without the insertion
        // the table would find its row counts inconsistent.
        if (!servicesListed())
            table->insertRowsAtIndexPaths_withRowAnimation(NSArray::arrayWithObject(serviceRow(0).get()).get(),
                                                           UITableViewRowAnimationFade);
        table->endUpdates();
    } else {
        table->reloadData();
    }
}

// The resolved service now has a host name, so the reload replaces "Resolving..." with its name.
void SetUpSyncViaSharedSettingsController::netServiceDidResolveAddress(NSNetService*) { reloadTable(); }

// The arguments are not needed, as the placeholder row asks _reachability for its state when it is
// drawn again.
void SetUpSyncViaSharedSettingsController::reachabilityDidUpdate_reachable_usingCell(TQNetReachability*, bool, bool) {
    reloadTable();
}

NSInteger SetUpSyncViaSharedSettingsController::tableView_numberOfRowsInSection(UITableView* table, NSInteger section) {
    if (section != ServicesSection)
        return SetUpSyncBaseController::tableView_numberOfRowsInSection(table, section);
    // The section is never empty: with no service it has the one placeholder row. Code that maps a
    // row to a service must therefore check servicesListed() first.
    return servicesListed() ? NSInteger(_services->count()) : 1;
}

Ref<UIView> SetUpSyncViaSharedSettingsController::tableView_viewForHeaderInSection(UITableView*, NSInteger section) {
    return section == ServicesSection ? _syncSectionHeaderView : nullptr;
}

// Reads the frame that _layoutSyncSectionHeaderView enlarged, so the table reserves room for the
// full instructions; a missing header takes no space.
CGFloat SetUpSyncViaSharedSettingsController::tableView_heightForHeaderInSection(UITableView*, NSInteger section) {
    return section == ServicesSection && _syncSectionHeaderView ? _syncSectionHeaderView->frame().size.height : 0;
}

Ref<UITableViewCell> SetUpSyncViaSharedSettingsController::tableView_cellForRowAtIndexPath(UITableView* table,
                                                                                          NSIndexPath* indexPath) {
    if (section(indexPath) != ServicesSection)
        return SetUpSyncBaseController::tableView_cellForRowAtIndexPath(table, indexPath);
    Ref<UITableViewCell> cell = table->dequeueReusableCellWithIdentifier(ServiceCellIdentifier);
    if (!cell)
        cell = make<UITableViewCell>(UITableViewCellStyleDefault, ServiceCellIdentifier);
    UILabel* label = cell->textLabel();
    // A reused cell may carry a checkmark, or the placeholder's lack of a selection style, so both
    // are reset before the row's own state is applied. Each branch below sets text, font and color
    // for the same reason.
    cell->setAccessoryType(UITableViewCellAccessoryNone);
    cell->setSelectionStyle(UITableViewCellSelectionStyleBlue);
    if (!servicesListed()) {
        // A reachable network counts only when it is not cellular, because the search covers the
        // local network. A missing _reachability also gives the "No Wi-Fi connection" text.
        const bool onWiFi = _reachability && _reachability->isReachable() && !_reachability->isUsingCell();
        label->setText(AppLocalizedString(onWiFi ? NS("Searching...") : NS("No Wi-Fi connection")).get());
        label->setFont(UIFont::italicSystemFontOfSize(14).get());
        label->setTextColor(UIColor::grayColor().get());
        cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
        return cell;
    }
    auto* service = cast<NSNetService>(_services->objectAtIndex(NSUInteger(row(indexPath))));
    // The host name stays null until the service resolves, which makes it the test for whether to
    // show the service's name.
    if (service->hostName()) {
        label->setText(service->name());
        label->setFont(UIFont::boldSystemFontOfSize(16).get());
        label->setTextColor(UIColor::blackColor().get());
    } else {
        label->setText(AppLocalizedString(NS("Resolving...")).get());
        label->setFont(UIFont::italicSystemFontOfSize(14).get());
        label->setTextColor(UIColor::grayColor().get());
    }
    if (_selectedNetService && _selectedNetService->isEqual(service))
        cell->setAccessoryType(UITableViewCellAccessoryCheckmark);
    return cell;
}

void SetUpSyncViaSharedSettingsController::tableView_didSelectRowAtIndexPath(UITableView* table,
                                                                            NSIndexPath* indexPath) {
    // Without this check a tap on the placeholder would ask the empty array for its object 0.
    if (section(indexPath) != ServicesSection || !servicesListed())
        return;
    auto* service = cast<NSNetService>(_services->objectAtIndex(NSUInteger(row(indexPath))));
    Ref<NSNetService> previous = _selectedNetService;
    // Tapping the selected service again clears the selection; tapping another one replaces it, so
    // at most one row has the checkmark.
    _selectedNetService = previous && previous->isEqual(service) ? nullptr : Ref<NSNetService>(service);
    table->reloadData();
    table->deselectRowAtIndexPath_animated(indexPath, false);
    validateSyncButton();
}

void SetUpSyncViaSharedSettingsController::saveSettingsAndSync() {
    // Keeps the controller alive to the end of the method, even if dismissing the screen releases
    // its owner's reference.
    Ref<SetUpSyncViaSharedSettingsController> hold = this;
    // A message means the record was refused; the screen and the selection stay, so another
    // computer can be picked.
    if (Ref<NSString> message = _takePreferencesFromService(_selectedNetService.get())) {
        Ref<UIAlertView> alert = make<UIAlertView>(AppLocalizedString(NS("Unable to load preferences.")).get(),
                                                   message.get(), nullptr, AppLocalizedString(NS("Cancel")).get(), nullptr);
        alert->show();
        return;
    }
    Ref<NSError> error;
    // Runs only after the preferences are stored, since the set-up is completed with them. On an
    // error the screen stays open, but the stored values are not taken back.
    if (!SyncSetUpCompleted(&error)) {
        AppController::presentError(error.get());
        return;
    }
    dismissModal();
}

Ref<NSString> SetUpSyncViaSharedSettingsController::_takePreferencesFromService(NSNetService* service) {
    return _takePreferencesFromTXTRecordData(service ? service->TXTRecordData() : nullptr);
}

// Works in two halves: every check comes before the first store, so a record refused by any check
// changes no preference. A new check belongs above the setSyncURI_error call.
Ref<NSString> SetUpSyncViaSharedSettingsController::_takePreferencesFromTXTRecordData(NSData* data) {
    Ref<NSString> message;
    Ref<NSDictionary> record = XMLSyncDictionaryFromTXTRecordData(data, true, &message);
    if (!record)
        return message;

    // Checked ahead of everything else, so a record with an unknown key is reported for that key
    // even when its location is missing too.
    Ref<NSSet> registered = TQPreference::registeredKeys();
    Ref<NSArray> keys = record->allKeys();
    for (const id& key : *keys)
        if (!registered->containsObject(key.get()))
            return NSString::stringWithFormat(NS("Preference \"%@\" is not registered."), key);
    NSString* locationKey = XMLSyncManager::remoteDatabaseURIPreference();
    auto* location = cast<NSString>(record->objectForKey(locationKey));
    // Tests the raw object and not the cast one, so that a location of the wrong kind, such as the
    // integer in "i:3", goes on to the loop below and is reported as such rather than as missing.
    if (!record->objectForKey(locationKey))
        return AppLocalizedString(NS("The selected computer doesn't seem to have synchronization enabled."));

    // Only the sync settings, each of its kind, and a location the sync manager accepts.
    for (const id& key : *keys) {
        switch (XMLSyncSharedSettingVerdictForValue(cast<NSString>(key.get()), record->objectForKey(key.get()))) {
        case XMLSyncSharedSettingVerdict::Accepted: break;
        case XMLSyncSharedSettingVerdict::KeyNotShared:
            return NSString::stringWithFormat(AppLocalizedString(NS("Preference \"%@\" is not a sync setting.")).get(), key);
        case XMLSyncSharedSettingVerdict::WrongKind:
            return NSString::stringWithFormat(
                AppLocalizedString(NS("Preference \"%@\" does not have a value of its kind.")).get(), key);
        case XMLSyncSharedSettingVerdict::OutOfRange:
            return NSString::stringWithFormat(
                AppLocalizedString(NS("Preference \"%@\" is outside the range this device accepts.")).get(), key);
        }
    }
    // An empty location gives no URL, skips the validation and ends in the "not valid" message.
    Ref<NSURL> uri = location && location->length() ? NSURL::URLWithString(location) : nullptr;
    Ref<NSError> error;
    // Validated before the type is looked at, so that a missing host or an unsupported scheme gets
    // its own explanation rather than the general one.
    if (uri && !XMLSyncURIValidate(uri.get(), &error))
        return error->localizedRecoverySuggestion();
    if (!uri || XMLSyncManager::syncTypeForURI(uri.get()) == XMLSyncTypeNone)
        return AppLocalizedString(NS("The shared sync location is not valid."));

    // The location is stored first because this step can still fail; the remaining preferences are
    // then left untouched.
    if (!XMLSyncManager::setSyncURI_error(uri.get(), &error))
        return error ? Ref<NSString>(error->localizedRecoverySuggestion()) : nullptr;
    // The location key is skipped, as the sync manager has just stored it.
    for (const id& key : *keys)
        if (!key->isEqual(locationKey))
            TQPreference::preferenceForKey(cast<NSString>(key.get()))->setObjectValue(record->objectForKey(key.get()));
    NSUserDefaults::standardUserDefaults()->synchronize();
    return nullptr;
}
