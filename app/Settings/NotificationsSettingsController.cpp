/*
 * Builds a settings table from the notification features present and writes each switch straight
 * to the preferences. Table sections are numbered without gaps, so the table callbacks first
 * translate a section to its logical one before choosing rows, titles or cells. Switch rows name
 * their action by selector string, which the load-time registration ties to a method. An alert
 * switch changes its preference and the "Play Sound" row in one table update, while a sound switch
 * only stores a string. The calendar row is rebuilt on each appearance, because its value is not
 * changed on this screen.
 */
#include "app/Settings/NotificationsSettingsController.h"

#include "app/Classes/AppController.h"
#include "app/Classes/AppLocalizedString.h"
#include "app/Classes/Editors/LabeledSwitchCell.h"
#include "app/Forecast/TQMDueSoonICSExporter.h"
#include "app/Nearby/LocationManager.h"
#include "app/Settings/SetUpCalendarAlarmsController.h"
#include "app/Views/UnselectableCell.h"
#include "foundation/Preferences/TQPreferenceWrapper.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSIndexSet.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIDevice.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UISwitch.h"
#include "platform/UIKit/UITableViewCell.h"
#include "ui-toolkit/ViewControllers/UIViewController+YJIExtensions.h"

VORN_DEFINE_CLASS(NotificationsSettingsController, UITableViewController)

using Notifications = NotificationsSettingsController;
// The strings must match those given to switchCell letter for letter, colon included, since a
// switch finds its method by that name. The constant exists only to run the registration once at
// load, before a screen can be made.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool notificationActionsRegistered = [] {
    Class* screen = Notifications::classObject();
    registerMethod<&Notifications::reminderShowAlertsChange>(screen, "reminderShowAlertsChange:");
    registerMethod<&Notifications::locationShowAlertsChange>(screen, "locationShowAlertsChange:");
    registerMethod<&Notifications::reminderPlaySoundChange>(screen, "reminderPlaySoundChange:");
    registerMethod<&Notifications::locationAlertPlaySoundChange>(screen, "locationAlertPlaySoundChange:");
    return true;
}();
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// These names identify stored values, so renaming one would make the app forget what the user
// chose.
constexpr NSString* EnableDueAlertsKey = NS("EnableDueAlerts");
constexpr NSString* DueAlertSoundKey = NS("DueAlertSound");
constexpr NSString* EnableNearbyAlertsKey = NS("EnableNearbyAlerts");
constexpr NSString* NearbyAlertSoundKey = NS("NearbyAlertSound");
constexpr NSString* DefaultSound = NS("Default");

TQPreferenceWrapper* preferences() { return TQPreferenceWrapper::sharedPreferenceWrapper(); }

// The switch's state, whether the sender is the labelled switch row or the switch itself.
bool switchIsOn(NSObject* sender) {
    if (auto* row = cast<LabeledSwitchCell>(sender))
        return row->switchValue();
    auto* control = cast<UISwitch>(sender);
    return control && control->isOn();
}

// Every section but the due reminders gets the nearby key, so callers must pass logical section 0
// or 1; the calendar section would flip the location alerts.
NSString* enableKeyForSection(NSInteger section) {
    return section == Notifications::DueRemindersSection ? EnableDueAlertsKey : EnableNearbyAlertsKey;
}

// A missing preference and one of length zero both mean silence. Any name counts as on, so a sound
// called "Chime" shows the switch on just as "Default" does.
bool soundIsOn(NSString* key) {
    Ref<NSString> sound = preferences()->stringForKey(key);
    return sound && sound->length() > 0;
}

}  // namespace

NotificationsSettingsController::NotificationsSettingsController(UITableViewStyle style) : UITableViewController(style) {}

// The platform's application always keeps local notifications (its system scheduler).
bool NotificationsSettingsController::localNotificationsAvailable() { return true; }

bool NotificationsSettingsController::locationRemindersSupported() {
    // Asked once and kept, so this section cannot appear or vanish while a table is showing.
    static const bool supported = LocationManager::hasLocationReminderSupport();
    return supported;
}

bool NotificationsSettingsController::calendarIntegrationEnabled() { return TQMDueSoonICSExporter::dueSoonSupported(); }

// Each feature counts as 0 or 1. The sum must cover the same three features as the array in
// _sectionAdjustedForFeatureCapabilities, or the table would ask for sections that map to nothing.
NSUInteger NotificationsSettingsController::numNotificationFeaturesEnabled() {
    return NSUInteger(localNotificationsAvailable()) + NSUInteger(locationRemindersSupported()) +
           NSUInteger(calendarIntegrationEnabled());
}

// Walks the features in logical order and counts the present ones until the count reaches the
// table section. Without location support, table section 1 is found so: logical 0 makes seen 0,
// logical 1 is skipped, logical 2 makes seen 1 and is returned. Table section 2 then gives
// NSNotFound, which the callers' default branches take.
NSInteger NotificationsSettingsController::_sectionAdjustedForFeatureCapabilities(NSInteger section) {
    const bool present[] = {localNotificationsAvailable(), locationRemindersSupported(), calendarIntegrationEnabled()};
    NSInteger seen = -1;
    // The short-circuit matters: an absent feature must not advance the count.
    for (NSInteger logical = 0; logical < 3; ++logical)
        if (present[logical] && ++seen == section)
            return logical;
    return NSNotFound;
}

void NotificationsSettingsController::viewDidLoad() {
    UITableViewController::viewDidLoad();
    setTitle(AppLocalizedString(NS("Notifications")).get());
}

void NotificationsSettingsController::viewWillAppear(bool animated) {
    UITableViewController::viewWillAppear(animated);
    UITableView* table = tableView();
    table->setSeparatorStyle(UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad
                                 ? UITableViewCellSeparatorStyleSingleLineEtched
                                 : UITableViewCellSeparatorStyleSingleLine);
    // The calendar is the last logical section, so when present it is the last table section:
    // index 2 of three features, index 1 of two. Reloading it picks up an alarm changed on the
    // pushed screen while this one stayed in the navigation stack.
    const NSUInteger features = numNotificationFeaturesEnabled();
    if (calendarIntegrationEnabled() && features > 0)
        table->reloadSections_withRowAnimation(NSIndexSet::indexSetWithIndex(features - 1).get(),
                                               UITableViewRowAnimationNone);
}

bool NotificationsSettingsController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return YJI_defaultShouldAutorotateToInterfaceOrientation(this, orientation);
}

NSInteger NotificationsSettingsController::numberOfSectionsInTableView(UITableView*) {
    return static_cast<NSInteger>(numNotificationFeaturesEnabled());
}

// The counts must change by exactly one when _toggleAlertsForSection flips an alert, because the
// table compares them with the row it was told to insert or delete. The location count asks
// LocationManager and not the key directly, so that answer has to follow the key within the same
// update.
NSInteger NotificationsSettingsController::tableView_numberOfRowsInSection(UITableView*, NSInteger section) {
    switch (_sectionAdjustedForFeatureCapabilities(section)) {
    case DueRemindersSection: return preferences()->boolForKey(EnableDueAlertsKey) ? 2 : 1;
    case LocationRemindersSection: return LocationManager::locationRemindersEnabled() ? 2 : 1;
    case CalendarIntegrationSection: return 1;
    default: return 0;
    }
}

Ref<NSString> NotificationsSettingsController::tableView_titleForHeaderInSection(UITableView*, NSInteger section) {
    switch (_sectionAdjustedForFeatureCapabilities(section)) {
    case DueRemindersSection: return AppLocalizedString(NS("Due Reminders"));
    case LocationRemindersSection: return AppLocalizedString(NS("Location Reminders"));
    case CalendarIntegrationSection: return AppLocalizedString(NS("Calendar Integration"));
    default: return nullptr;
    }
}

// Makes a new cell on each call, without a reuse identifier, so the switch shows the value passed
// in and not that of an earlier row. The title is given untranslated and looked up here.
Ref<UITableViewCell> NotificationsSettingsController::switchCell(NSString* title, bool on, SEL action) {
    Ref<UnselectableCell> cell = make<UnselectableCell>(UITableViewCellStyleDefault, nullptr);
    cell->textLabel()->setText(AppLocalizedString(title).get());
    UIView* content = cell->contentView();
    Ref<LabeledSwitchCell> switchRow = make<LabeledSwitchCell>(content->bounds());
    // The row starts at the content view's size and stretches with it when the table lays the cell
    // out or the device turns.
    switchRow->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    switchRow->setTarget(this);
    // The value is set before the action, so no action is attached yet while the initial state is
    // put in place.
    switchRow->setSwitchValue(on);
    switchRow->setSwitchAction(action);
    content->addSubview(switchRow.get());
    return cell;
}

// The alarm is read through the editing context, so without one the row says "Off". It also says
// "Off" when the calendar is enabled but the selected index lies outside the options.
Ref<UITableViewCell> NotificationsSettingsController::calendarCell() {
    Ref<UITableViewCell> cell = make<UITableViewCell>(UITableViewCellStyleValue1, nullptr);
    cell->textLabel()->setText(AppLocalizedString(NS("Calendar Alarms")).get());
    cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
    AppController* delegate = AppController_Common::appController();
    TQMEditingContext* context = delegate ? delegate->editingContext() : nullptr;
    Ref<NSString> detail = AppLocalizedString(NS("Off"));
    if (context && TQMDueSoonICSExporter::dueSoonEnabledInEditingContext(context)) {
        Ref<NSArray> options = TQMDueSoonICSExporter::alarmOptions();
        const NSInteger index = TQMDueSoonICSExporter::selectedAlarmIndexInEditingContext(context);
        if (index >= 0 && NSUInteger(index) < options->count())
            detail = cast<NSString>(options->objectAtIndex(NSUInteger(index)));
    }
    cell->detailTextLabel()->setText(detail.get());
    return cell;
}

Ref<UITableViewCell> NotificationsSettingsController::tableView_cellForRowAtIndexPath(UITableView*,
                                                                                     NSIndexPath* indexPath) {
    // Row 1 exists only while the section's alerts are on; the calendar section has just row 0 and
    // ignores this.
    const bool soundRow = row(indexPath) == 1;
    switch (_sectionAdjustedForFeatureCapabilities(section(indexPath))) {
    case DueRemindersSection:
        return soundRow ? switchCell(NS("Play Sound"), soundIsOn(DueAlertSoundKey), "reminderPlaySoundChange:")
                        : switchCell(NS("Show Alerts"), preferences()->boolForKey(EnableDueAlertsKey),
                                     "reminderShowAlertsChange:");
    case LocationRemindersSection:
        return soundRow ? switchCell(NS("Play Sound"), soundIsOn(NearbyAlertSoundKey), "locationAlertPlaySoundChange:")
                        : switchCell(NS("Show Alerts"), preferences()->boolForKey(EnableNearbyAlertsKey),
                                     "locationShowAlertsChange:");
    default: return calendarCell();
    }
}

// Only the calendar row leads anywhere. The deselection runs for every row, so no highlight is
// left when the user comes back.
void NotificationsSettingsController::tableView_didSelectRowAtIndexPath(UITableView* table, NSIndexPath* indexPath) {
    if (_sectionAdjustedForFeatureCapabilities(section(indexPath)) == CalendarIntegrationSection)
        if (UINavigationController* navigation = navigationController())
            navigation->pushViewController_animated(make<SetUpCalendarAlarmsController>(UITableViewStyleGrouped).get(),
                                                    true);
    table->deselectRowAtIndexPath_animated(indexPath, false);
}

void NotificationsSettingsController::reminderShowAlertsChange(NSObject* sender) {
    // _toggleAlertsForSection flips whatever is stored, so a switch reporting the value already
    // there must stop here; otherwise the setting would end up opposite to the switch.
    if (switchIsOn(sender) == preferences()->boolForKey(EnableDueAlertsKey))
        return;
    _toggleAlertsForSection(DueRemindersSection);
    // Comes after the flip, so that scheduling sees the new preference.
    if (AppController* delegate = AppController_Common::appController())
        delegate->_scheduleDueSoonNotificationsForCurrentApplicationState();
}

void NotificationsSettingsController::locationShowAlertsChange(NSObject* sender) {
    // The same guard as for the due reminders, stated the other way round; nothing is rescheduled
    // from here.
    if (switchIsOn(sender) != preferences()->boolForKey(EnableNearbyAlertsKey))
        _toggleAlertsForSection(LocationRemindersSection);
}

void NotificationsSettingsController::reminderPlaySoundChange(NSObject* sender) {
    // Turning the sound on stores the default name whatever was there before: "Chime" switched off
    // and on again becomes "Default".
    preferences()->setObject_forKey(switchIsOn(sender) ? DefaultSound : NS(""), DueAlertSoundKey);
}

void NotificationsSettingsController::locationAlertPlaySoundChange(NSObject* sender) {
    preferences()->setObject_forKey(switchIsOn(sender) ? DefaultSound : NS(""), NearbyAlertSoundKey);
}

// Expects a logical section whose stored value really should flip. The old value is read first, as
// it decides between deleting and inserting once the preference has changed.
void NotificationsSettingsController::_toggleAlertsForSection(NSInteger section) {
    NSString* key = enableKeyForSection(section);
    const bool wasOn = preferences()->boolForKey(key);
    UITableView* table = tableView();
    table->beginUpdates();
    // Written between beginUpdates and endUpdates, so the table's old row count belongs to the old
    // value and its new count to the new one. Turning alerts off goes from 2 rows to 1, matching
    // the one deletion.
    preferences()->setBool_forKey(!wasOn, key);
    // Turns the logical section back into a table section. Only the due reminders can come before
    // the location section, so that one is 1 with local notifications and 0 without.
    const NSInteger tableSection = localNotificationsAvailable() ? section : section - 1;
    Ref<NSArray> soundRow = NSArray::arrayWithObject(indexPathForRow_inSection(1, tableSection).get());
    if (wasOn)
        table->deleteRowsAtIndexPaths_withRowAnimation(soundRow.get(), UITableViewRowAnimationFade);
    else
        table->insertRowsAtIndexPaths_withRowAnimation(soundRow.get(), UITableViewRowAnimationFade);
    table->endUpdates();
}
