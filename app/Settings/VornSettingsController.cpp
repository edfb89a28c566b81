/*
 * Runs the Settings screen: a grouped table with a due-soon interval, notifications, capture and
 * database rows, between a header of badge toggles and a footer with version and build date. The
 * header and footer views come from a nib loaded in loadView and are filled in viewDidLoad, so
 * that order matters. The notifications section is left out when no notification feature is
 * enabled, and table callbacks first map the visible section to a fixed one. Choices are written
 * straight to the settings or preferences, after which the rows or buttons are read back from
 * there.
 */
#include "app/Settings/VornSettingsController.h"

#include <cmath>

#include "app/Classes/AppController.h"
#include "app/Classes/AppDatabaseKeys.h"
#include "app/Classes/AppLocalizedString.h"
#include "app/Classes/Editors/OptionPickerController.h"
#include "app/Forecast/TQMEventKitToInbox.h"
#include "app/Forecast/TQMRemindersImporter.h"
#include "app/Settings/NotificationsSettingsController.h"
#include "app/Settings/VornSettingsBuildMoment.h"
#include "app/Settings/VornSettingsButtons.h"
#include "app/UIKit-Extensions/UIColor+VornExtensions.h"
#include "foundation/OpenStepExtensions/NSDate+TQExtensions.h"
#include "foundation/Preferences/TQPreferenceWrapper.h"
#include "model/TQMModelKeys.h"
#include "model/TQMSettingWrapper.h"
#include "platform/EventKit/EKEventStore.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSDateFormatter.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UINibRegistry.h"
#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "platform/UIKit/UITableViewCell.h"

VORN_DEFINE_CLASS(VornSettingsController, UITableViewController)

using Settings = VornSettingsController;
// These names are the keys under which the views of the nib are attached to this controller, its
// owner, so they have to match the outlet names in the nib.
VORN_PROPERTIES(VornSettingsController,
                VORN_PROPERTY(tableHeaderView, &Settings::tableHeaderView, &Settings::setTableHeaderView),
                VORN_PROPERTY(tableFooterView, &Settings::tableFooterView, &Settings::setTableFooterView),
                VORN_PROPERTY(versionLabel, &Settings::versionLabel, &Settings::setVersionLabel),
                VORN_PROPERTY(buildDateLabel, &Settings::buildDateLabel, &Settings::setBuildDateLabel),
                VORN_PROPERTY(badgeCountHeaderLabel, &Settings::badgeCountHeaderLabel,
                              &Settings::setBadgeCountHeaderLabel),
                VORN_PROPERTY(dueSoonButton, &Settings::dueSoonButton, &Settings::setDueSoonButton),
                VORN_PROPERTY(overdueButton, &Settings::overdueButton, &Settings::setOverdueButton),
                VORN_PROPERTY(flaggedButton, &Settings::flaggedButton, &Settings::setFlaggedButton))

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool settingsActionsRegistered = [] {
    // Controls send their actions by selector string, so each string here must be spelled exactly
    // as where it is used. "_compactDatabase:" in databaseCell, for example, reaches its method
    // only through this registration.
    Class* settings = Settings::classObject();
    registerMethod<&Settings::_done>(settings, "_done:");
    registerMethod<&Settings::_optionDueSoonPicked>(settings, "_optionDueSoonPicked:");
    registerMethod<&Settings::badgeCountsOverdueChange>(settings, "badgeCountsOverdueChange:");
    registerMethod<&Settings::badgeCountsDueSoonChange>(settings, "badgeCountsDueSoonChange:");
    registerMethod<&Settings::badgeCountsFlaggedChange>(settings, "badgeCountsFlaggedChange:");
    registerMethod<&Settings::_installSafariBookmarklet>(settings, "_installSafariBookmarklet:");
    registerMethod<&Settings::_resetDatabase>(settings, "_resetDatabase:");
    registerMethod<&Settings::_compactDatabase>(settings, "_compactDatabase:");
    return true;
}();
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// The due-soon choices: seconds, the picker's label and the row's label.
struct DueSoonChoice {
    // The value stored in the setting, and the one _dueSoonChoiceIndex looks up to find the
    // current choice.
    NSInteger seconds;
    NSString* pickerTitle;
    NSString* rowTitle;
};
// The picker's titles, the row's titles and the list of seconds are all made from this table in
// its order, so one index fits all three. The first entry must stay one day, because
// dueSoonDaysPreferenceInterval divides by it.
constexpr DueSoonChoice DueSoonChoices[] = {
    {86400, NS("24 hours"), NS("24 hours before due")}, {172800, NS("2 days"), NS("2 days before due")},
    {259200, NS("3 days"), NS("3 days before due")},    {345600, NS("4 days"), NS("4 days before due")},
    {432000, NS("5 days"), NS("5 days before due")},    {604800, NS("1 week"), NS("1 week before due")},
};

// The colour of the badge header's text.
constexpr CGFloat BadgeLabelRed = 0.298039, BadgeLabelGreen = 0.337255, BadgeLabelBlue = 0.423529;

TQMEditingContext* settingsEditingContext() {
    AppController* delegate = AppController_Common::appController();
    // Null without an application delegate, so each caller checks the result before using it.
    return delegate ? delegate->editingContext() : nullptr;
}

Ref<UITableViewCell> valueCell(NSString* title, NSString* detail, bool disclosure) {
    // The cell has no reuse identifier and is built anew each time. The title is localized here
    // but the detail is shown as passed, so callers hand over text that is already localized.
    Ref<UITableViewCell> cell = make<UITableViewCell>(UITableViewCellStyleValue1, nullptr);
    cell->textLabel()->setText(AppLocalizedString(title).get());
    cell->detailTextLabel()->setText(detail);
    if (disclosure)
        cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
    return cell;
}

// Decides whether the capture section has the reminders row above the bookmarklet row. The row
// count, the cell and the tap handler all ask it, and they must agree on what row 0 is.
bool captureHasReminders() { return TQMRemindersImporter::importerForCurrentDevice() != nullptr; }

void styleBadgeButton(UIButton* button, NSString* title) {
    // The button is null when the nib did not supply it.
    if (!button)
        return;
    button->setTitle_forState(AppLocalizedString(title).get(), UIControlStateNormal);
    Ref<UIImage> on = UIImage::imageNamed(NS("BadgeButtonOn.png"));
    Ref<UIImage> off = UIImage::imageNamed(NS("BadgeButtonOff.png"));
    // The "on" image belongs to the selected state, so _updateBadgeButtons switches the look
    // merely by setting selected. The caps of 10 and 12 points keep the edges unstretched at any
    // button size.
    if (on)
        button->setBackgroundImage_forState(on->stretchableImageWithLeftCapWidth_topCapHeight(10, 12).get(),
                                            UIControlStateSelected);
    if (off)
        button->setBackgroundImage_forState(off->stretchableImageWithLeftCapWidth_topCapHeight(10, 12).get(),
                                            UIControlStateNormal);
}

}  // namespace

VornSettingsController::VornSettingsController() : UITableViewController(UITableViewStyleGrouped) {
    navigationItem()->setRightBarButtonItem(
        UIBarButtonItem::itemWithTitle_style_target_action(AppLocalizedString(NS("Done")).get(),
                                                           UIBarButtonItemStyleDone, this, "_done:")
            .get());
    setTitle(AppLocalizedString(NS("Settings")).get());
    Ref<NSMutableArray> titles = NSMutableArray::array(), valueTitles = NSMutableArray::array();
    // Both title lists are filled in table order, which keeps them in step with the seconds from
    // dueSoonSecondSettingsOptions.
    for (const DueSoonChoice& choice : DueSoonChoices) {
        titles->addObject(AppLocalizedString(choice.pickerTitle).get());
        valueTitles->addObject(AppLocalizedString(choice.rowTitle).get());
    }
    _soonTitles = titles.get();
    _soonValueTitles = valueTitles.get();
    _soonSeconds = dueSoonSecondSettingsOptions();
}

VornSettingsController::~VornSettingsController() {
    // The observer added in viewDidLoad captures this controller's address, so it must be removed
    // before the object is gone.
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    // A sheet or the popover may outlive this controller while it is still on screen. Clearing the
    // delegates stops it from calling back into a destroyed object.
    for (UIActionSheet* sheet : {_confirmResetDatabaseActionSheet.get(), _conformInstallSafariBookmarkletActionSheet.get()})
        if (sheet)
            sheet->setDelegate(nullptr);
    if (_popover)
        _popover->setDelegate(nullptr);
}

void VornSettingsController::presentSettingsControllerModalForViewController(UIViewController* controller) {
    Ref<VornSettingsController> settings = make<VornSettingsController>();
    // The navigation controller supplies the bar that carries Done, and the stack onto which the
    // notification and reminders screens are pushed.
    Ref<UINavigationController> navigation = make<UINavigationController>(settings.get());
    navigation->setModalPresentationStyle(UIModalPresentationFormSheet);
    navigation->setModalTransitionStyle(UIModalTransitionStyleCoverVertical);
    controller->presentModalViewController_animated(navigation.get(), true);
}

NSArray* VornSettingsController::dueSoonSecondSettingsOptions() {
    // Built once and never released, so the returned array stays valid for callers without their
    // holding a reference.
    static NSArray* const options = [] {
        Ref<NSMutableArray> seconds = NSMutableArray::array();
        for (const DueSoonChoice& choice : DueSoonChoices)
            seconds->addObject(NSNumber::numberWithInteger(choice.seconds).get());
        return Ref<NSArray>(seconds).leakRef();
    }();
    return options;
}

NSInteger VornSettingsController::dueSoonDaysPreferenceInterval() {
    TQMEditingContext* context = settingsEditingContext();
    if (!context)
        return 0;
    id value = TQMSettingWrapper::settingWrapperForEditingContext(context)->valueForKey(TQMDueSoonIntervalSetting);
    auto* seconds = cast<NSNumber>(value.get());
    // Whole days, rounded down: 172800 seconds give 2 and 604800 give 7. A missing value, or one
    // that is not a number, gives 0, the same as having no editing context.
    return seconds ? seconds->integerValue() / DueSoonChoices[0].seconds : 0;
}

NSUInteger VornSettingsController::actionCount() { return _databaseActionCount(); }

CGFloat VornSettingsController::accessoryButtonWidth() {
    // Install and Reset share the width of the wider title, so the buttons of the two rows line
    // up. It is measured once per run: a widest title of 41.3 points is rounded up to 42, and the
    // padding makes it 64.
    static const CGFloat width = [] {
        Ref<UIFont> font = UIFont::boldSystemFontOfSize(VornSettingsButtonFontSize);
        const CGFloat widest = std::max(sizeWithFont(AppLocalizedString(NS("Install")).get(), font.get()).width,
                                        sizeWithFont(AppLocalizedString(NS("Reset")).get(), font.get()).width);
        return std::ceil(widest) + VornSettingsButtonPadding;
    }();
    return width;
}

void VornSettingsController::setVersionLabel(UILabel* label) { _versionLabel = label; }
void VornSettingsController::setBuildDateLabel(UILabel* label) { _buildDateLabel = label; }
void VornSettingsController::setBadgeCountHeaderLabel(UILabel* label) { _badgeCountHeaderLabel = label; }
void VornSettingsController::setDueSoonButton(UIButton* button) { _dueSoonButton = button; }
void VornSettingsController::setOverdueButton(UIButton* button) { _overdueButton = button; }
void VornSettingsController::setFlaggedButton(UIButton* button) { _flaggedButton = button; }

void VornSettingsController::loadView() {
    UITableViewController::loadView();
    // Loading with this controller as owner sets the header, footer, labels and badge buttons
    // through the properties registered above. viewDidLoad relies on them being in place.
    loadNibNamed_owner_options(NSBundle::mainBundle(), VornSettingsNibName, this, nullptr);
}

void VornSettingsController::viewDidLoad() {
    UITableViewController::viewDidLoad();
    // Any sender's notification is accepted. The captured pointer does not keep the controller
    // alive, which is why the destructor has to remove the observer.
    NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
        this, [this](NSNotification* notification) { _databaseDidCompact(notification); },
        AppControllerDidCompactNotification, nullptr);
    UITableView* table = tableView();
    table->setAlwaysBounceVertical(false);
    table->setBounces(false);
    // The table can take these views only after loadView has run the nib; before that both fields
    // are empty.
    table->setTableHeaderView(_tableHeaderView.get());
    table->setTableFooterView(_tableFooterView.get());
    // Sets the selected state of each toggle from the stored preferences, so the buttons are right
    // at first display.
    _updateBadgeButtons();
    _updateVersionStrings();
    if (_badgeCountHeaderLabel) {
        _badgeCountHeaderLabel->setText(AppLocalizedString(NS("App Icon Badge Counts")).get());
        _badgeCountHeaderLabel->setTextColor(
            UIColor::colorWithRed_green_blue_alpha(BadgeLabelRed, BadgeLabelGreen, BadgeLabelBlue, 1).get());
    }
    styleBadgeButton(_overdueButton.get(), NS("Overdue"));
    styleBadgeButton(_dueSoonButton.get(), NS("Due Soon"));
    styleBadgeButton(_flaggedButton.get(), NS("Flagged"));
}

void VornSettingsController::viewWillAppear(bool animated) {
    UITableViewController::viewWillAppear(animated);
    // Coming back from a pushed screen also lands here. The notification features may have changed
    // there, and with them the number of sections, so the whole table is read again.
    tableView()->reloadData();
}

void VornSettingsController::didRotateFromInterfaceOrientation(UIInterfaceOrientation) {
    // The popover is anchored to the rectangle the row had before the turn. The field is left set;
    // _changeDueSoon copes with a popover that is stored but no longer visible.
    if (_popover)
        _popover->dismissPopoverAnimated(true);
}

// Sections.

NSInteger VornSettingsController::_sectionIndexByAdjustingIndexPathForFeatureIntegrationEnabled(NSInteger section) {
    // Section 0 is the same in both layouts. With no notification feature enabled, visible
    // sections 1 and 2 become 2 and 3, which skips the notifications section, so the rest of the
    // code can use the fixed section names.
    if (section >= 1 && NotificationsSettingsController::numNotificationFeaturesEnabled() == 0)
        return section + 1;
    return section;
}

NSInteger VornSettingsController::numberOfSectionsInTableView(UITableView*) {
    // Must follow the same condition as the section mapping, or a visible section would be mapped
    // to the wrong rows.
    return NotificationsSettingsController::numNotificationFeaturesEnabled() > 0 ? 4 : 3;
}

NSInteger VornSettingsController::tableView_numberOfRowsInSection(UITableView*, NSInteger section) {
    // Capture has two rows when reminders can be imported and one otherwise; the other sections
    // have one row each.
    return _sectionIndexByAdjustingIndexPathForFeatureIntegrationEnabled(section) == CaptureSection && captureHasReminders()
               ? 2
               : 1;
}

Ref<NSString> VornSettingsController::tableView_titleForHeaderInSection(UITableView*, NSInteger section) {
    switch (_sectionIndexByAdjustingIndexPathForFeatureIntegrationEnabled(section)) {
    case NotificationsSection: return AppLocalizedString(NS("Notifications"));
    case CaptureSection: return AppLocalizedString(NS("Capture"));
    case DatabaseSection: return AppLocalizedString(NS("Database"));
    // The due-soon section has no title.
    default: return nullptr;
    }
}

Ref<UITableViewCell> VornSettingsController::tableView_cellForRowAtIndexPath(UITableView*, NSIndexPath* indexPath) {
    switch (_sectionIndexByAdjustingIndexPathForFeatureIntegrationEnabled(section(indexPath))) {
    case DueSoonSection: return dueSoonCell();
    case NotificationsSection: return notificationsCell();
    // Row 0 is reminders only where an importer exists. Without one the bookmarklet moves up to
    // row 0.
    case CaptureSection: return row(indexPath) == 0 && captureHasReminders() ? remindersCaptureCell() : bookmarkletCell();
    default: return databaseCell();
    }
}

void VornSettingsController::tableView_didSelectRowAtIndexPath(UITableView* table, NSIndexPath* indexPath) {
    // Keeps the controller alive until the row has been deselected, whatever the called screens do
    // in between.
    Ref<VornSettingsController> hold = this;
    switch (_sectionIndexByAdjustingIndexPathForFeatureIntegrationEnabled(section(indexPath))) {
    case DueSoonSection: _changeDueSoon(); break;
    case NotificationsSection:
        // Without a navigation controller there is nowhere to push, and the tap only deselects the
        // row.
        if (UINavigationController* navigation = navigationController())
            navigation->pushViewController_animated(make<NotificationsSettingsController>(UITableViewStyleGrouped).get(),
                                                    true);
        break;
    case CaptureSection:
        if (row(indexPath) == 0 && captureHasReminders()) {
            // The reminders capture set-up is a screen of the capture part, made by its name.
            Class* screenClass = Class::named("SetUpRemindersCapture");
            // An unknown class name, or an instance that is not a view controller, leaves this
            // null and the tap does nothing more.
            Ref<UIViewController> screen = screenClass ? cast<UIViewController>(screenClass->createInstance()) : nullptr;
            if (screen && navigationController())
                navigationController()->pushViewController_animated(screen.get(), true);
        }
        break;
    // The database row has no action of its own; its buttons send theirs directly.
    default: break;
    }
    // Runs for every section, so no row stays highlighted behind a popover or a pushed screen.
    table->deselectRowAtIndexPath_animated(indexPath, false);
}

// Cells.

Ref<UITableViewCell> VornSettingsController::dueSoonCell() {
    const NSUInteger index = _dueSoonChoiceIndex();
    // "Unknown" appears without an editing context and when the stored interval is not one of the
    // six choices, for example 7200 seconds.
    Ref<NSString> detail = index == NSUInteger(NSNotFound) ? AppLocalizedString(NS("Unknown"))
                                                           : Ref<NSString>(cast<NSString>(_soonValueTitles->objectAtIndex(index)));
    return valueCell(NS("Mark Items “Due soon”"), detail.get(), false);
}

Ref<UITableViewCell> VornSettingsController::notificationsCell() {
    return valueCell(NS("Sounds & Alerts"), nullptr, true);
}

Ref<UITableViewCell> VornSettingsController::remindersCaptureCell() {
    NSString* detail = NS("Off");
    if (TQMEventKitToInbox::isEnabled()) {
        const EKAuthorizationStatus status = EKEventStore::authorizationStatusForEntityType(EKEntityTypeReminder);
        // The capture switch comes first and the system's permission second. Capture that is on
        // shows "Disabled" if access is restricted or denied; a permission not yet asked for still
        // shows "On".
        detail = status == EKAuthorizationStatusRestricted || status == EKAuthorizationStatusDenied ? NS("Disabled")
                                                                                                   : NS("On");
    }
    return valueCell(NS("Reminders Capture"), AppLocalizedString(detail).get(), true);
}

Ref<UITableViewCell> VornSettingsController::bookmarkletCell() {
    Ref<UITableViewCell> cell = make<UITableViewCell>(UITableViewCellStyleDefault, nullptr);
    // The row itself does nothing when tapped, only its button does, so it must not highlight.
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    cell->textLabel()->setText(AppLocalizedString(NS("Safari Bookmarklet")).get());
    cell->setAccessoryView(
        VornSettingsAccessoryButton(NS("Install"), VornSettingsBlueButton, accessoryButtonWidth(), this,
                                    "_installSafariBookmarklet:")
            .get());
    return cell;
}

Ref<UITableViewCell> VornSettingsController::databaseCell() {
    Ref<UITableViewCell> cell = make<UITableViewCell>(UITableViewCellStyleDefault, nullptr);
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    cell->textLabel()->setFont(UIFont::systemFontOfSize(17).get());
    cell->textLabel()->setTextColor(UIColor_VornExtensions::actionableTextLabelColor().get());
    // Takes the kept statistics, so rebuilding the row does not count the database again.
    cell->textLabel()->setText(_databaseStatsLabelText().get());
    Ref<UIButton> reset =
        VornSettingsAccessoryButton(NS("Reset"), VornSettingsRedButton, accessoryButtonWidth(), this, "_resetDatabase:");
    // Reset alone can be the accessory view directly. It is created before this test because both
    // layouts use it.
    if (!_canCompactDatabase()) {
        cell->setAccessoryView(reset.get());
        return cell;
    }
    Ref<UIFont> font = UIFont::boldSystemFontOfSize(VornSettingsButtonFontSize);
    // Compact is measured for itself rather than sharing the common width. A title of 58.2 points
    // with the padding of 22 gives 80.2, rounded up to 81.
    const CGFloat compactWidth =
        std::ceil(sizeWithFont(AppLocalizedString(NS("Compact")).get(), font.get()).width + VornSettingsButtonPadding);
    Ref<UIButton> compact =
        VornSettingsAccessoryButton(NS("Compact"), VornSettingsBlueButton, compactWidth, this, "_compactDatabase:");
    // With Compact 81 points wide, Reset starts at 91, and if Reset is 64 wide the holding view
    // becomes 155.
    const CGFloat resetX = compactWidth + VornSettingsButtonGap;
    // A cell takes a single accessory view, so the two buttons need a common parent, sized to hold
    // both and the gap.
    Ref<UIView> buttons = make<UIView>(
        CGRectMake(0, 0, resetX + reset->frame().size.width, VornSettingsButtonHeight));
    buttons->setBackgroundColor(UIColor::clearColor().get());
    buttons->setOpaque(false);
    // The button was created at x 0 and would otherwise cover Compact.
    reset->setFrame(CGRectMake(resetX, 0, reset->frame().size.width, VornSettingsButtonHeight));
    buttons->addSubview(compact.get());
    buttons->addSubview(reset.get());
    cell->setAccessoryView(buttons.get());
    return cell;
}

// The due-soon picker.

NSUInteger VornSettingsController::_dueSoonChoiceIndex() const {
    TQMEditingContext* context = settingsEditingContext();
    if (!context)
        return NSUInteger(NSNotFound);
    id value = TQMSettingWrapper::settingWrapperForEditingContext(context)->valueForKey(TQMDueSoonIntervalSetting);
    auto* seconds = cast<NSNumber>(value.get());
    // The lookup compares by value, so a number freshly read from the settings matches the equal
    // entry in the list. An interval outside the list gives NSNotFound, the same as a missing one.
    return seconds ? _soonSeconds->indexOfObject(seconds) : NSUInteger(NSNotFound);
}

void VornSettingsController::_changeDueSoon() {
    // A second tap on the row closes an open popover and stops there. After a pick or a rotation
    // the field may still hold a popover that is already hidden; that one is discarded and a new
    // one opened.
    if (_popover) {
        const bool wasVisible = _popover->isPopoverVisible();
        // Cleared before dismissing, so that popoverControllerDidDismissPopover is not called for
        // a popover being replaced.
        _popover->setDelegate(nullptr);
        _popover->dismissPopoverAnimated(true);
        _popover = nullptr;
        if (wasVisible)
            return;
    }
    _optionPicker = make<OptionPickerController>(UITableViewStylePlain);
    _optionPicker->setTarget(this);
    _optionPicker->setAction("_optionDueSoonPicked:");
    // The items are in the order of the seconds list, so the picked index can be used on it
    // directly in _optionDueSoonPicked.
    _optionPicker->setItems(
        OptionPickerItem::optionPickerItemsWithTitles_detailText_images(_soonTitles.get(), nullptr, nullptr).get());
    // With an unknown interval this passes NSNotFound, an index that matches no item.
    _optionPicker->setSelectedItemIndex(static_cast<NSInteger>(_dueSoonChoiceIndex()));
    // The popover takes its size from its content, so this is set before the popover is made. At
    // the picker's ideal size its list does not need to scroll.
    _optionPicker->setContentSizeForViewInPopover(_optionPicker->idealSize());
    _optionPicker->tableView()->setScrollEnabled(false);

    _popover = make<UIPopoverController>(_optionPicker.get());
    _popover->setDelegate(this);
    UITableView* table = tableView();
    // The due-soon row is at section 0, row 0 in both table layouts, so the anchor needs no
    // section mapping.
    _popover->presentPopoverFromRect_inView_permittedArrowDirections_animated(
        table->rectForRowAtIndexPath(indexPathForRow_inSection(0, 0).get()), table,
        UIPopoverArrowDirectionUp | UIPopoverArrowDirectionDown, true);
}

void VornSettingsController::_optionDueSoonPicked(NSObject* sender) {
    auto* picker = cast<OptionPickerController>(sender);
    const NSInteger index = picker ? picker->selectedItemIndex() : NSInteger(NSNotFound);
    TQMEditingContext* context = settingsEditingContext();
    // A sender that is not a picker gives NSNotFound, which is far above the count and is rejected
    // here, as is a negative index. Index 2 stores 259200, three days.
    if (context && index >= 0 && NSUInteger(index) < _soonSeconds->count())
        TQMSettingWrapper::settingWrapperForEditingContext(context)->setValue_forKey(
            _soonSeconds->objectAtIndex(NSUInteger(index)), TQMDueSoonIntervalSetting);
    // Only dismissed, not dropped: the field is cleared by the delegate callback or by the next
    // _changeDueSoon.
    if (_popover)
        _popover->dismissPopoverAnimated(true);
    // Builds the due-soon row again, so it shows the label of the value just stored.
    tableView()->reloadData();
}

void VornSettingsController::popoverControllerDidDismissPopover(UIPopoverController* popover) {
    // Ignores a popover that is no longer the current one, so a late callback cannot clear its
    // successor.
    if (popover != _popover)
        return;
    _popover->setDelegate(nullptr);
    _popover->dismissPopoverAnimated(true);
    _popover = nullptr;
}

// The badge toggles.

void VornSettingsController::toggleBadgePreference(NSString* key) {
    TQPreferenceWrapper* preferences = TQPreferenceWrapper::sharedPreferenceWrapper();
    // Writes the opposite of the stored value instead of reading the button, so the preference
    // decides and the button follows in _updateBadgeButtons.
    preferences->setBool_forKey(!preferences->boolForKey(key), key);
    _updateBadgeButtons();
}

void VornSettingsController::badgeCountsOverdueChange(NSObject*) {
    toggleBadgePreference(AppControllerBadgeCountsOverdueKey);
}
void VornSettingsController::badgeCountsDueSoonChange(NSObject*) {
    toggleBadgePreference(AppControllerBadgeCountsDueSoonKey);
}
void VornSettingsController::badgeCountsFlaggedChange(NSObject*) {
    toggleBadgePreference(AppControllerBadgeCountsFlaggedKey);
}

void VornSettingsController::_updateBadgeButtons() {
    TQPreferenceWrapper* preferences = TQPreferenceWrapper::sharedPreferenceWrapper();
    // Each button is paired with the key that its own change method toggles; a mismatch would make
    // a tap light up a different button.
    const std::pair<UIButton*, NSString*> buttons[] = {{_overdueButton.get(), AppControllerBadgeCountsOverdueKey},
                                                       {_dueSoonButton.get(), AppControllerBadgeCountsDueSoonKey},
                                                       {_flaggedButton.get(), AppControllerBadgeCountsFlaggedKey}};
    for (const auto& [button, key] : buttons)
        if (button)
            button->setSelected(preferences->boolForKey(key));
}

void VornSettingsController::_done(NSObject*) {
    // The presenter is asked to dismiss when there is one; otherwise the controller sends the
    // message to itself.
    if (UIViewController* presenter = presentingViewController())
        presenter->dismissModalViewControllerAnimated(true);
    else
        dismissModalViewControllerAnimated(true);
}

// The footer.

void VornSettingsController::_updateVersionStrings() {
    NSBundle* bundle = NSBundle::mainBundle();
    // The footer shows the display name, the short version and, in brackets after a "v", the
    // bundle version, all read from the application's information dictionary.
    if (_versionLabel)
        _versionLabel->setText(NSString::stringWithFormat(NS("%@ %@ (v%@)"),
                                                          bundle->objectForInfoDictionaryKey(NS("CFBundleDisplayName")),
                                                          bundle->objectForInfoDictionaryKey(NS("CFBundleShortVersionString")),
                                                          bundle->objectForInfoDictionaryKey(NS("CFBundleVersion")))
                                   .get());
    // The text comes from the build's own stamp, not from a file date, so it stays the same for as
    // long as this build is installed.
    if (_buildDateLabel)
        _buildDateLabel->setText(buildDateText(VornSettingsBuildMoment()).get());
}

Ref<NSString> VornSettingsController::buildDateText(NSString* xmlBuildDate) {
    // The stamp is in UTC, while the formatter writes in the device's time zone and regional
    // style, so the shown hour can differ from the one in the stamp.
    Ref<NSDate> built = NSDate_TQExtensions::initWithXMLString(xmlBuildDate);
    Ref<NSDateFormatter> formatter = make<NSDateFormatter>();
    formatter->setDateStyle(NSDateFormatterMediumStyle);
    formatter->setTimeStyle(NSDateFormatterMediumStyle);
    // Parsing can fail and give null, and only a real date is handed to the formatter.
    Ref<NSString> date = built ? formatter->stringFromDate(built.get()) : Ref<NSString>(NS(""));
    return NSString::stringWithFormat(AppLocalizedString(NS("built %@")).get(), date.get());
}
