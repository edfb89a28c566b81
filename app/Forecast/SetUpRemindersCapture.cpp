/*
 * Shows the screen that switches the capture of reminders into the inbox on or off and picks the
 * list they come from. The importer keeps both choices; the screen itself remembers little more
 * than whether an access request is pending. Rows and header texts are worked out anew from the
 * importer, the authorization status and that flag, so a change is stored first and the affected
 * section reloaded afterwards. A reload after a change of capture or access also brings the app
 * delegate's registration for store notifications into line. Leaving the screen makes the delegate
 * check for reminders.
 */
#include "app/Forecast/SetUpRemindersCapture.h"

#include "app/Forecast/ForecastAppDelegate.h"
#include "app/Forecast/ForecastLocalizedString.h"
#include "app/Forecast/TQMEventKitToInbox.h"
#include "app/Sync/SetUpInformativeHeaderFooterView.h"
#include "foundation/OpenStepExtensions/NSObject+TQExtensions.h"
#include "platform/EventKit/EKEventStore.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSIndexSet.h"
#include "platform/Foundation/NSOperationQueue.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UISwitch.h"
#include "platform/UIKit/UITableViewCell.h"

VORN_DEFINE_CLASS(SetUpRemindersCapture, VornViewController)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool remindersCaptureActionsRegistered =
    registerMethod<&SetUpRemindersCapture::enablednessChange>(SetUpRemindersCapture::classObject(), "enablednessChange:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// Passed to the app delegate when the Learn More row is selected; it has to match an anchor in the
// help book.
inline constexpr NSString* HelpAnchor = NS("SiriIntegration");

UIEdgeInsets infoHeaderInsets() { return UIEdgeInsetsMake(0, 0, 5, 0); }
// Used both to measure the lists header and to lay it out. If the two differed, the text would not
// fit the height reserved for it.
UIEdgeInsets calendarHeaderInsets() { return UIEdgeInsetsMake(10, 0, 5, 0); }

EKAuthorizationStatus remindersAuthorization() {
    return EKEventStore::authorizationStatusForEntityType(EKEntityTypeReminder);
}

TQMEventKitToInbox* importer() { return TQMEventKitToInbox::sharedInstance(); }

// Compares identifiers, since two objects may stand for the same list. A null calendar or a
// missing identifier matches nothing, so no row is checked when no list is selected.
bool sameCalendar(EKCalendar* one, EKCalendar* other) {
    return one && other && one->calendarIdentifier() && one->calendarIdentifier()->isEqual(other->calendarIdentifier());
}

}  // namespace

SetUpRemindersCapture::SetUpRemindersCapture() = default;

// The table does not own its delegate or data source. If something else still holds it, it would
// call into a destroyed controller without this. The table is null when the view was never loaded.
SetUpRemindersCapture::~SetUpRemindersCapture() {
    if (_tableView) {
        _tableView->setDelegate(nullptr);
        _tableView->setDataSource(nullptr);
    }
}

void SetUpRemindersCapture::loadView() {
    Ref<UIView> view = make<UIView>(contentRect());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    _tableView = make<UITableView>(view->bounds(), UITableViewStyleGrouped);
    _tableView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    _tableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    _tableView->setDelegate(this);
    _tableView->setDataSource(this);
    view->addSubview(_tableView.get());
    setView(view.get());
    setTitle(ForecastLocalizedString(NS("Reminders")).get());
    // The height method uses this view without a null check, so it must exist before the table
    // first lays out its headers. Section 0 keeps this one instance instead of taking a header
    // from the reuse queue.
    _infoHeaderView = make<SetUpInformativeHeaderFooterView>(SetUpInformativeHeaderFooterView::reuseIdentifier_().get());
    _infoHeaderView->setLabelText(
        ForecastLocalizedString(NS("You can use Siri to add items to Vornix. When you open Vornix, it will move new "
                                   "reminders into your Vornix Inbox."))
            .get());
    _infoHeaderView->setLabelInsets(infoHeaderInsets());
}

// Runs on each disappearance, whether or not a setting changed, so a newly chosen list is looked
// at without waiting for another trigger.
void SetUpRemindersCapture::viewWillDisappear(bool animated) {
    VornViewController::viewWillDisappear(animated);
    if (ForecastAppDelegate* delegate = ForecastAppDelegate::current())
        delegate->checkForReminders();
}

// The lists header wraps to the table's width, so its height has to be asked for again.
// Registration is left alone, as turning the device changes neither capture nor access.
void SetUpRemindersCapture::willRotateToInterfaceOrientation_duration(UIInterfaceOrientation orientation,
                                                                      NSTimeInterval duration) {
    VornViewController::willRotateToInterfaceOrientation_duration(orientation, duration);
    reloadRemindersTableViewSectionWithRegistrationUpdate_interfaceOrientation(false, orientation);
}

// Switching capture.

void SetUpRemindersCapture::enablednessChange(NSObject* sender) {
    auto* toggle = cast<UISwitch>(sender);
    // Stored before access is asked for, so the setting is already on if access is granted. The
    // completion turns it off again on a refusal.
    TQMEventKitToInbox::setIsEnabled(toggle && toggle->isOn());
    if (remindersAuthorization() == EKAuthorizationStatusNotDetermined)
        requestAccessToReminders();
    // Comes after the request, which has set the waiting flag by now: the lists section then
    // reloads with no rows and no header until the answer arrives.
    reloadRemindersTableViewSectionWithRegistrationUpdate(true);
}

// Without a delegate or store it returns before the waiting flag is set. Otherwise the flag would
// stay set with no completion to clear it, and the lists would stay hidden.
void SetUpRemindersCapture::requestAccessToReminders() {
    ForecastAppDelegate* delegate = ForecastAppDelegate::current();
    EKEventStore* store = delegate ? delegate->eventStore() : nullptr;
    if (!store)
        return;
    _waitingForEventStoreNotification = true;
    // The completion holds a reference, so the controller survives until the answer even if the
    // screen has been left.
    Ref<SetUpRemindersCapture> self = this;
    store->requestAccessToEntityType_completion(EKEntityTypeReminder, [self](bool granted, NSError*) {
        // The store may answer on any thread, while the table and the flag belong to the main one.
        // The flag is cleared first because both reloads read it. After a denial, for example, the
        // switch section goes from one row to none and the lists header explains the missing
        // permission.
        NSOperationQueue::mainQueue()->addOperationWithBlock([self, granted] {
            self->_waitingForEventStoreNotification = false;
            if (!granted) {
                TQMEventKitToInbox::setIsEnabled(false);
                self->reloadEnabledTableViewSection();
            }
            self->reloadRemindersTableViewSectionWithRegistrationUpdate(true);
        });
    });
}

// Does nothing before the view is loaded, so callers need not check for the table.
void SetUpRemindersCapture::reloadSection(NSInteger section, UITableViewRowAnimation animation) {
    if (_tableView)
        _tableView->reloadSections_withRowAnimation(NSIndexSet::indexSetWithIndex(NSUInteger(section)).get(), animation);
}

void SetUpRemindersCapture::reloadEnabledTableViewSection() { reloadSection(EnabledSection, UITableViewRowAnimationFade); }

void SetUpRemindersCapture::reloadRemindersTableViewSectionWithRegistrationUpdate(bool registrationUpdate) {
    reloadRemindersTableViewSectionWithRegistrationUpdate_interfaceOrientation(registrationUpdate, interfaceOrientation());
}

void SetUpRemindersCapture::reloadRemindersTableViewSectionWithRegistrationUpdate_interfaceOrientation(
    bool registrationUpdate, UIInterfaceOrientation) {
    // The section reloads even without an app delegate; only the registration below needs one.
    reloadSection(CalendarsSection, UITableViewRowAnimationFade);
    if (!registrationUpdate)
        return;
    ForecastAppDelegate* delegate = ForecastAppDelegate::current();
    if (!delegate)
        return;
    // Capture off unregisters, and capture on with reminders readable registers. Capture on while
    // they can't be read yet leaves the registration as it is; the access completion comes through
    // here again.
    if (!TQMEventKitToInbox::isEnabled())
        delegate->unregisterFromEventStoreNotifications();
    else if (importer()->canFetchReminders())
        delegate->registerForEventStoreNotifications();
}

// With access denied or restricted the switch could achieve nothing, so its row is left out.
bool SetUpRemindersCapture::allowsRemindersEnablednessChange() {
    const EKAuthorizationStatus status = remindersAuthorization();
    return status == EKAuthorizationStatusAuthorized || status == EKAuthorizationStatusNotDetermined;
}

// An empty string, never null, means no header; the height and view methods both test its length.
// The order of the checks matters: a pending request silences everything, and the denied and
// restricted texts appear even with capture off.
Ref<NSString> SetUpRemindersCapture::calendarSectionHeaderText() {
    if (_waitingForEventStoreNotification)
        return NS("");
    const bool enabled = TQMEventKitToInbox::isEnabled();
    if (importer()->canFetchReminders()) {
        if (!enabled)
            return NS("");
        // A list has to be named to Siri when it is not the default one. With "Home" as default
        // and "Errands" selected, the example names "Errands"; with "Home" selected, or a single
        // list, the general phrase is enough.
        if (importer()->validSourceCalendars()->count() != 1 && !importer()->isSelectedSourceCalendarSystemDefault()) {
            Ref<EKCalendar> selected = importer()->selectedSourceCalendar();
            NSString* title = selected && selected->title() ? selected->title() : NS("");
            return NSString::stringWithFormat(ForecastLocalizedString(NS("Example: “Siri, add … to my ‘%@’ list.”")).get(),
                                              title);
        }
        return ForecastLocalizedString(NS("Example: “Siri, remember to….”"));
    }
    switch (remindersAuthorization()) {
    case EKAuthorizationStatusRestricted:
        return ForecastLocalizedString(NS("Vornix does not have permission to access your Reminders."));
    case EKAuthorizationStatusDenied:
        return ForecastLocalizedString(NS("Vornix does not have permission to access your Reminders. Check your privacy "
                                          "settings in the Settings app."));
    default:
        // Reached when access is not refused but reminders still can't be fetched. The advice to
        // create a list is given just when capture is on and no list exists.
        if (!enabled || importer()->validSourceCalendars()->count() > 0)
            return NS("");
        return ForecastLocalizedString(NS("You have no calendars available for Reminders Capture. Create a Reminders "
                                          "calendar in the Reminders app."));
    }
}

// The table.

NSInteger SetUpRemindersCapture::tableView_numberOfRowsInSection(UITableView*, NSInteger section) {
    switch (section) {
    case InformationSection: return 1;
    // The switch stays while the owner is asked, whatever the store says meanwhile.
    case EnabledSection: return allowsRemindersEnablednessChange() || _waitingForEventStoreNotification ? 1 : 0;
    case CalendarsSection: {
        if (!TQMEventKitToInbox::isEnabled() || _waitingForEventStoreNotification)
            return 0;
        // A single list leaves nothing to choose, so it gets no row: 0 or 1 lists give 0 rows, 3
        // lists give 3.
        const NSUInteger lists = importer()->validSourceCalendars()->count();
        return lists == 1 ? 0 : NSInteger(lists);
    }
    default: return 0;
    }
}

CGFloat SetUpRemindersCapture::tableView_heightForHeaderInSection(UITableView* tableView, NSInteger section) {
    if (section == InformationSection)
        return _infoHeaderView->heightForUseInTableView(tableView);
    if (section == CalendarsSection) {
        Ref<NSString> text = calendarSectionHeaderText();
        // Measures with the same text and insets that the view method applies. Zero height goes
        // with the null view returned there for an empty text.
        return text->length() == 0 ? 0
                                   : SetUpInformativeHeaderFooterView::heightForInformativeHeaderFooterViewWithLabelText_insets_inTableView(
                                         text.get(), calendarHeaderInsets(), tableView);
    }
    return UITableViewDelegate::tableView_heightForHeaderInSection(tableView, section);
}

Ref<UIView> SetUpRemindersCapture::tableView_viewForHeaderInSection(UITableView* tableView, NSInteger section) {
    if (section == InformationSection)
        return _infoHeaderView;
    if (section != CalendarsSection)
        return nullptr;
    Ref<NSString> text = calendarSectionHeaderText();
    if (text->length() == 0)
        return nullptr;
    Ref<SetUpInformativeHeaderFooterView> header = cast<SetUpInformativeHeaderFooterView>(
        tableView->dequeueReusableHeaderFooterViewWithIdentifier(SetUpInformativeHeaderFooterView::reuseIdentifier_().get()));
    if (!header)
        header = make<SetUpInformativeHeaderFooterView>(SetUpInformativeHeaderFooterView::reuseIdentifier_().get());
    // A reused header still carries its earlier text and insets, so both are set each time.
    header->setLabelText(text.get());
    header->setLabelInsets(calendarHeaderInsets());
    // Remembered so that a selection can blank this header before the section reloads.
    _calendarHeaderView = header;
    return header;
}

Ref<UITableViewCell> SetUpRemindersCapture::tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) {
    switch (section(indexPath)) {
    case InformationSection: return learnMoreCell();
    case EnabledSection: return enabledCell();
    default: {
        Ref<NSArray> lists = importer()->validSourceCalendars();
        const NSUInteger index = NSUInteger(row(indexPath));
        // The lists are fetched anew for each cell and may have shrunk since the rows were
        // counted. A row past the end gets a null calendar, which calendarCell shows as an empty,
        // unchecked row.
        return calendarCell(tableView, index < lists->count() ? cast<EKCalendar>(lists->objectAtIndex(index)) : nullptr);
    }
    }
}

Ref<UITableViewCell> SetUpRemindersCapture::learnMoreCell() {
    Ref<UITableViewCell> cell = make<UITableViewCell>(UITableViewCellStyleDefault, nullptr);
    cell->textLabel()->setText(ForecastLocalizedString(NS("Learn More")).get());
    cell->textLabel()->setTextAlignment(NSTextAlignmentCenter);
    return cell;
}

Ref<UITableViewCell> SetUpRemindersCapture::enabledCell() {
    Ref<UITableViewCell> cell = make<UITableViewCell>(UITableViewCellStyleDefault, nullptr);
    cell->textLabel()->setText(ForecastLocalizedString(NS("Reminders Capture")).get());
    cell->textLabel()->setAdjustsFontSizeToFitWidth(true);
    Ref<UISwitch> toggle = make<UISwitch>(CGRectZero);
    // The cell is built from the stored setting each time, so reloading the section is enough to
    // move the switch back after a refusal.
    toggle->setOn(TQMEventKitToInbox::isEnabled());
    // The action is sent by name. The string must equal the one registered at load time near the
    // top, or the switch won't reach enablednessChange.
    toggle->addTarget_action_forControlEvents(this, "enablednessChange:", UIControlEventValueChanged);
    cell->setAccessoryView(toggle.get());
    return cell;
}

// Both text and checkmark are set on every path, because a reused cell keeps those of its earlier
// list. The default list "Home" reads "Home (Default)"; the space before the bracket is part of
// the localized string.
Ref<UITableViewCell> SetUpRemindersCapture::calendarCell(UITableView* tableView, EKCalendar* calendar) {
    Ref<UITableViewCell> cell = tableView->dequeueReusableCellWithIdentifier(RemindersCaptureCalendarCellReuseIdentifier);
    if (!cell)
        cell = make<UITableViewCell>(UITableViewCellStyleDefault, RemindersCaptureCalendarCellReuseIdentifier);
    NSString* title = calendar && calendar->title() ? calendar->title() : NS("");
    if (importer()->isCalendarSystemDefault(calendar))
        cell->textLabel()->setText(
            NSString::stringWithFormat(NS("%@%@"), title, ForecastLocalizedString(NS(" (Default)")).get()).get());
    else
        cell->textLabel()->setText(title);
    Ref<EKCalendar> selected = importer()->selectedSourceCalendar();
    cell->setAccessoryType(sameCalendar(calendar, selected) ? UITableViewCellAccessoryCheckmark
                                                            : UITableViewCellAccessoryNone);
    return cell;
}

// A row that can't be highlighted can't be selected either, so capture changes through the switch
// itself and not by a tap beside it.
bool SetUpRemindersCapture::tableView_shouldHighlightRowAtIndexPath(UITableView*, NSIndexPath* indexPath) {
    return section(indexPath) != EnabledSection;
}

void SetUpRemindersCapture::tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) {
    if (section(indexPath) == InformationSection) {
        if (ForecastAppDelegate* delegate = ForecastAppDelegate::current())
            delegate->showHelpBookAnchor(HelpAnchor);
        tableView->deselectRowAtIndexPath_animated(indexPath, true);
        return;
    }
    // While a request is pending the section has no rows, so a selection arriving then belongs to
    // rows that are on their way out.
    if (section(indexPath) != CalendarsSection || _waitingForEventStoreNotification)
        return;
    Ref<NSArray> lists = importer()->validSourceCalendars();
    const NSUInteger index = NSUInteger(row(indexPath));
    if (index >= lists->count())
        return;
    auto* chosen = cast<EKCalendar>(lists->objectAtIndex(index));
    // Tapping the checked list again writes nothing and reloads nothing.
    if (sameCalendar(chosen, importer()->selectedSourceCalendar().get())) {
        tableView->deselectRowAtIndexPath_animated(indexPath, false);
        return;
    }
    // Stored before the reload is scheduled, since the cells and the header read the selection
    // back from the importer.
    importer()->setSelectedSourceCalendar(chosen);
    tableView->deselectRowAtIndexPath_animated(indexPath, true);
    Ref<SetUpRemindersCapture> self = this;
    // The delay lets the row's deselection animate before the reload replaces it, and the captured
    // reference keeps the controller alive until then. The header may still name the previous
    // list, so it is blanked before the reload asks for the new text.
    afterDelay_performBlock(this, SelectionReloadDelay, [self] {
        if (self->_calendarHeaderView)
            self->_calendarHeaderView->setLabelText(nullptr);
        self->reloadSection(CalendarsSection, UITableViewRowAnimationNone);
    });
}
