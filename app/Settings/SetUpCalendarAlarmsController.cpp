/*
 * Shows the screen that turns the due-soon calendar on and picks its alarm. The setting is not
 * kept here: the switch, alarm rows and headers ask the exporter anew, so an action writes the
 * setting and then reloads rows. Loading the nib fills the header outlets. Between appearing and
 * disappearing the screen follows sync and export notices, which set one flag, and the header
 * layout turns that flag into either the button or the indicator.
 */
#include "app/Settings/SetUpCalendarAlarmsController.h"

#include <cmath>

#include "app/Classes/AppController.h"
#include "app/Classes/AppLocalizedString.h"
#include "app/Classes/Editors/LabeledCellFunctions.h"
#include "app/Forecast/TQMDueSoonICSExporter.h"
#include "app/UIKit-Extensions/UIColor+VornExtensions.h"
#include "foundation/OpenStepExtensions/NSObject+TQExtensions.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSIndexSet.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSURL.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIActivityIndicatorView.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIDevice.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UINibRegistry.h"
#include "platform/UIKit/UISwitch.h"
#include "platform/UIKit/UITableViewCell.h"
#include "sync/Manager/XMLSyncManager.h"
#include "ui-toolkit/ViewControllers/UIViewController+YJIExtensions.h"

VORN_DEFINE_CLASS(SetUpCalendarAlarmsController, UITableViewController)

using Alarms = SetUpCalendarAlarmsController;
// The nib's outlets are reached through these names, so a name here must agree with the one in the
// nib.
VORN_PROPERTIES(SetUpCalendarAlarmsController,
                VORN_PROPERTY(calendarSetupHeaderView, &Alarms::calendarSetupHeaderView,
                              &Alarms::setCalendarSetupHeaderView),
                VORN_PROPERTY(securityInfoButton, &Alarms::securityInfoButton, &Alarms::setSecurityInfoButton),
                VORN_PROPERTY(calendarSetupButton, &Alarms::calendarSetupButton, &Alarms::setCalendarSetupButton),
                VORN_PROPERTY(calendarSetupTextLabel, &Alarms::calendarSetupTextLabel,
                              &Alarms::setCalendarSetupTextLabel),
                VORN_PROPERTY(securityInfoTextLabel, &Alarms::securityInfoTextLabel, &Alarms::setSecurityInfoTextLabel),
                VORN_PROPERTY(securityInfoHeaderView, &Alarms::securityInfoHeaderView,
                              &Alarms::setSecurityInfoHeaderView),
                VORN_PROPERTY(calendarSetupActivityIndicator, &Alarms::calendarSetupActivityIndicator,
                              &Alarms::setCalendarSetupActivityIndicator))

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool alarmActionsRegistered = [] {
    // The switch names its action by string when its cell is made, so the first name must match
    // that string exactly, colon included.
    Class* screen = Alarms::classObject();
    registerMethod<&Alarms::toggleCalendarAlarmsEnabled>(screen, "toggleCalendarAlarmsEnabled:");
    registerMethod<&Alarms::securityInfoButtonAction>(screen, "securityInfoButtonAction:");
    registerMethod<&Alarms::calendarSetupButtonAction>(screen, "calendarSetupButtonAction:");
    return true;
}();
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// The table has both sections at all times. With the feature off the alarm section merely has no
// rows and no header, which lets the toggle reload it by index in either direction.
constexpr NSInteger SwitchSection = 0;
constexpr NSInteger AlarmsSection = 1;

bool isPad() { return UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad; }

// Null when there is no app controller. Callers then treat the feature as off or do nothing, so
// the exporter is given a context only after a check.
TQMEditingContext* appEditingContext() {
    AppController* delegate = AppController_Common::appController();
    return delegate ? delegate->editingContext() : nullptr;
}

// The label under the header's top edge, as wide as the header allows and as tall as its text,
// then the button a gap below it; the header ends a gap below the button.
void layoutHeader(UIView* header, UILabel* label, UIButton* button, CGFloat tableWidth) {
    // The header takes the table's width first, because the label and button are fitted to its
    // bounds.
    CGRect frame = header->frame();
    frame.size.width = tableWidth;
    header->setFrame(frame);
    const CGFloat gap = SetUpCalendarAlarmsController::headerGap();
    CGFloat bottom = 0;
    if (label) {
        // The inset width limits the wrapping, sizeToFit then takes the height the text needs and
        // may narrow the label, so centring comes last. The label keeps the y it already has.
        InsetViewInSuperviewWidth(label);
        label->sizeToFit();
        CenterViewHorizontallyInSuperview(label);
        bottom = CGRectGetMaxY(label->frame());
    }
    if (button) {
        CGRect buttonFrame = button->frame();
        // On the phone a label ending at 55 puts a 44-high button at 55 + 15 = 70, and the header
        // ends at 114 + 15 = 129. Without a label the button starts one gap down.
        buttonFrame.origin.y = bottom + gap;
        button->setFrame(buttonFrame);
        InsetViewInSuperviewWidth(button);
        bottom = CGRectGetMaxY(button->frame());
    }
    frame = header->frame();
    frame.size.height = bottom + gap;
    header->setFrame(frame);
}

}  // namespace

// Zero lines means no limit, so sizeToFit in layoutHeader can grow the label to hold all its
// wrapped text. The font follows the shared style so that the size chosen here stands.
void StyleSetUpHeaderLabel(UILabel* label) {
    label->setOpaque(false);
    label->setLineBreakMode(NSLineBreakByWordWrapping);
    label->setNumberOfLines(0);
    label->setTextAlignment(NSTextAlignmentCenter);
    ApplyShadowedLabelStyle(label);
    label->setFont(UIFont::systemFontOfSize(isPad() ? 17 : UIFont::systemFontSize()).get());
}

// Changes only x and width. In a superview 300 wide the tablet's margin gives x 30 and width 240,
// the phone's gives 9 and 282. A view without a superview is left as it is.
void InsetViewInSuperviewWidth(UIView* view) {
    UIView* superview = view->superview();
    if (!superview)
        return;
    const CGFloat inset = isPad() ? 30 : 9;
    const CGRect bounds = CGRectInset(superview->bounds(), inset, 0);
    CGRect frame = view->frame();
    frame.origin.x = bounds.origin.x;
    frame.size.width = bounds.size.width;
    view->setFrame(frame);
}

void CenterViewHorizontallyInSuperview(UIView* view) {
    UIView* superview = view->superview();
    if (!superview)
        return;
    CGRect frame = view->frame();
    // Rounding down keeps x on a whole point: a view 51 wide in 300 would start at 124.5 and is
    // put at 124.
    frame.origin.x = std::floor((superview->bounds().size.width - frame.size.width) * 0.5);
    view->setFrame(frame);
}

SetUpCalendarAlarmsController::SetUpCalendarAlarmsController(UITableViewStyle style) : UITableViewController(style) {}

// The notice handlers capture a bare pointer to the screen, so they must be gone before it is,
// even if viewDidDisappear never ran.
SetUpCalendarAlarmsController::~SetUpCalendarAlarmsController() { stopObserving(); }

CGFloat SetUpCalendarAlarmsController::headerGap() { return isPad() ? 10 : 15; }

// These setters take classes that the header only forward-declares, so they are defined here,
// where the full types are included.
void SetUpCalendarAlarmsController::setSecurityInfoButton(UIButton* button) { _securityInfoButton = button; }
void SetUpCalendarAlarmsController::setCalendarSetupButton(UIButton* button) { _calendarSetupButton = button; }
void SetUpCalendarAlarmsController::setCalendarSetupTextLabel(UILabel* label) { _calendarSetupTextLabel = label; }
void SetUpCalendarAlarmsController::setSecurityInfoTextLabel(UILabel* label) { _securityInfoTextLabel = label; }
void SetUpCalendarAlarmsController::setCalendarSetupActivityIndicator(UIActivityIndicatorView* indicator) {
    _calendarSetupActivityIndicator = indicator;
}

// Row count, header height, header view and cells all ask this, so they agree with one another
// when the section reloads after a toggle. No context counts as off.
bool SetUpCalendarAlarmsController::featureEnabled() const {
    TQMEditingContext* context = appEditingContext();
    return context && TQMDueSoonICSExporter::dueSoonEnabledInEditingContext(context);
}

// The base class sets up the table first; the nib, loaded with the screen as its owner, then
// supplies the headers. An outlet may still be null, and the layout methods allow for that.
void SetUpCalendarAlarmsController::loadView() {
    UITableViewController::loadView();
    loadNibNamed_owner_options(NSBundle::mainBundle(), SetUpCalendarAlarmsNibName, this, nullptr);
}

void SetUpCalendarAlarmsController::viewWillAppear(bool animated) {
    UITableViewController::viewWillAppear(animated);
    // These registrations pair with the removal in viewDidDisappear, so a screen that has gone
    // from view no longer reacts to syncs. The null object takes notices from any sender.
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    center->addObserver_selector_name_object(
        this, [this](NSNotification* notification) { _ICSExporterDidExportCalendar(notification); },
        TQMDueSoonICSExporterDidExportCalendarNotification, nullptr);
    center->addObserver_selector_name_object(
        this, [this](NSNotification* notification) { _xmlSyncManagerDidStartSync(notification); },
        XMLSyncManagerStartedSyncNotification, nullptr);
    center->addObserver_selector_name_object(
        this, [this](NSNotification* notification) { _xmlSyncManagerDidFinishSync(notification); },
        XMLSyncManagerFinishedSyncNotification, nullptr);
}

void SetUpCalendarAlarmsController::viewDidDisappear(bool animated) {
    UITableViewController::viewDidDisappear(animated);
    stopObserving();
}

// Drops every registration of the screen at once and does nothing when there is none, so the
// destructor may call it after viewDidDisappear has.
void SetUpCalendarAlarmsController::stopObserving() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

bool SetUpCalendarAlarmsController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return YJI_defaultShouldAutorotateToInterfaceOrientation(this, orientation);
}

// Table.

NSInteger SetUpCalendarAlarmsController::tableView_numberOfRowsInSection(UITableView*, NSInteger section) {
    if (section == SwitchSection)
        return 1;
    return featureEnabled() ? static_cast<NSInteger>(TQMDueSoonICSExporter::alarmOptions()->count()) : 0;
}

// The header is laid out on the spot, since its height depends on the table's width and on how the
// text wraps. Where the feature is off, the zero height goes with the null view from
// tableView_viewForHeaderInSection.
CGFloat SetUpCalendarAlarmsController::tableView_heightForHeaderInSection(UITableView*, NSInteger section) {
    if (section == SwitchSection) {
        if (!_securityInfoHeaderView)
            return 0;
        _layoutSecurityInfoHeaderView();
        return _securityInfoHeaderView->frame().size.height;
    }
    if (!featureEnabled() || !_calendarSetupHeaderView)
        return 0;
    _layoutCalendarSetupHeaderView();
    return _calendarSetupHeaderView->frame().size.height;
}

Ref<UIView> SetUpCalendarAlarmsController::tableView_viewForHeaderInSection(UITableView*, NSInteger section) {
    if (section == SwitchSection)
        return _securityInfoHeaderView;
    return featureEnabled() ? _calendarSetupHeaderView : nullptr;
}

Ref<UITableViewCell> SetUpCalendarAlarmsController::tableView_cellForRowAtIndexPath(UITableView* table,
                                                                                   NSIndexPath* indexPath) {
    const bool enabled = featureEnabled();
    if (section(indexPath) == SwitchSection) {
        // This cell has no reuse identifier and is made afresh, so its switch starts at the stored
        // setting and an alarm row cannot receive it from the reuse queue.
        Ref<UITableViewCell> cell = make<UITableViewCell>(UITableViewCellStyleDefault, nullptr);
        cell->textLabel()->setText(AppLocalizedString(NS("Calendar Alarms")).get());
        cell->setBackgroundColor(UIColor::whiteColor().get());
        cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
        Ref<UISwitch> onOff = make<UISwitch>();
        onOff->setOn_animated(enabled, false);
        onOff->addTarget_action_forControlEvents(this, "toggleCalendarAlarmsEnabled:", UIControlEventValueChanged);
        cell->setAccessoryView(onOff.get());
        return cell;
    }
    Ref<UITableViewCell> cell = table->dequeueReusableCellWithIdentifier(AlarmIntervalCellIdentifier);
    if (!cell)
        cell = make<UITableViewCell>(UITableViewCellStyleDefault, AlarmIntervalCellIdentifier);
    // A reused cell may still carry the check and colour of a chosen row, so both are reset before
    // the chosen row sets them again.
    cell->textLabel()->setTextColor(UIColor::blackColor().get());
    cell->textLabel()->setText(cast<NSString>(TQMDueSoonICSExporter::alarmOptions()->objectAtIndex(row(indexPath))));
    cell->setAccessoryView(nullptr);
    cell->setBackgroundColor(UIColor::whiteColor().get());
    TQMEditingContext* context = appEditingContext();
    // The order of the tests matters: enabled is true only when there is a context, so a null one
    // does not reach the exporter.
    if (enabled && row(indexPath) == TQMDueSoonICSExporter::selectedAlarmIndexInEditingContext(context)) {
        cell->textLabel()->setTextColor(UIColor_VornExtensions::actionableTextLabelColor().get());
        SetCheckmarkAccessoryView(cell.get());
    }
    return cell;
}

bool SetUpCalendarAlarmsController::tableView_shouldHighlightRowAtIndexPath(UITableView*, NSIndexPath* indexPath) {
    return section(indexPath) != SwitchSection;
}

// A null path refuses the selection, so a tap on the row beside the switch selects nothing.
Ref<NSIndexPath> SetUpCalendarAlarmsController::tableView_willSelectRowAtIndexPath(UITableView*,
                                                                                  NSIndexPath* indexPath) {
    return section(indexPath) == SwitchSection ? nullptr : Ref<NSIndexPath>(indexPath);
}

// Stores the choice but does not move the check itself: the reload does, as each cell compares its
// row with the stored index again. The reload waits CheckMoveDelay, 0.2 seconds, which leaves the
// old cells in place while the highlight begins to fade.
void SetUpCalendarAlarmsController::tableView_didSelectRowAtIndexPath(UITableView* table, NSIndexPath* indexPath) {
    if (section(indexPath) != AlarmsSection)
        return;
    if (TQMEditingContext* context = appEditingContext())
        TQMDueSoonICSExporter::setSelectedAlarmIndex_inEditingContext(row(indexPath), context);
    table->deselectRowAtIndexPath_animated(indexPath, true);
    // The screen is held, not just its table: the table reads its rows from the screen.
    Ref<SetUpCalendarAlarmsController> self = this;
    afterDelay_performBlock(this, CheckMoveDelay, [self] { self->tableView()->reloadData(); });
}

// Actions.

void SetUpCalendarAlarmsController::toggleCalendarAlarmsEnabled(NSObject*) {
    TQMEditingContext* context = appEditingContext();
    if (!context)
        return;
    // The stored setting is flipped, not copied from the switch, which was itself set from that
    // setting when its cell was made. Reloading the alarm section alone brings in or removes its
    // rows and header and leaves the switch's cell untouched.
    TQMDueSoonICSExporter::setDueSoonEnabled_inEditingContext(
        !TQMDueSoonICSExporter::dueSoonEnabledInEditingContext(context), context);
    tableView()->reloadSections_withRowAnimation(NSIndexSet::indexSetWithIndex(AlarmsSection).get(),
                                                 UITableViewRowAnimationFade);
}

void SetUpCalendarAlarmsController::securityInfoButtonAction(NSObject*) {
    UIApplication::sharedApplication()->openURL(NSURL::URLWithString(SetUpCalendarAlarmsSecurityInfoURL).get());
}

void SetUpCalendarAlarmsController::calendarSetupButtonAction(NSObject*) {
    // The same question picks the button's title in _layoutCalendarSetupHeaderView, so both must
    // keep the same two cases. With the file on the server but no address for it, a tap does
    // nothing. In the other case the notice of a started sync, not this method, swaps the button
    // for the indicator.
    if (TQMDueSoonICSExporter::existsOnServer()) {
        if (Ref<NSURL> webcal = TQMDueSoonICSExporter::webcalURL())
            UIApplication::sharedApplication()->openURL(webcal.get());
    } else if (AppController* delegate = AppController_Common::appController()) {
        delegate->synchronizeNow();
    }
}

// Headers.

void SetUpCalendarAlarmsController::_layoutSecurityInfoHeaderView() {
    // Text and style must be in place before layoutHeader runs, because it measures the label with
    // them.
    if (!_securityInfoHeaderView)
        return;
    if (_securityInfoButton)
        _securityInfoButton->setTitle_forState(AppLocalizedString(NS("Security Info")).get(), UIControlStateNormal);
    if (_securityInfoTextLabel) {
        _securityInfoTextLabel->setText(
            AppLocalizedString(NS("When syncing via Tarvel Sync Server or WebDAV, you can create a calendar for Due Soon "
                                  "tasks. Subscribe to it in Calendar to receive alarms when tasks approach. For "
                                  "instructions on how to do so securely, tap this button."))
                .get());
        StyleSetUpHeaderLabel(_securityInfoTextLabel.get());
    }
    layoutHeader(_securityInfoHeaderView.get(), _securityInfoTextLabel.get(), _securityInfoButton.get(),
                 tableView()->frame().size.width);
}

void SetUpCalendarAlarmsController::_layoutCalendarSetupHeaderView() {
    if (!_calendarSetupHeaderView)
        return;
    const bool onServer = TQMDueSoonICSExporter::existsOnServer();
    NSString* title = onServer ? NS("Subscribe in Calendar") : NS("Synchronize Now");
    NSString* text = onServer ? NS("Set up the Calendar app to subscribe to this calendar. You will need to re-enter "
                                   "your username and password.")
                              : NS("Vornix must sync to create the calendar file on the server before the Calendar app "
                                   "can subscribe to it.");
    UIActivityIndicatorView* indicator = _calendarSetupActivityIndicator.get();
    // Acts only when the indicator disagrees with the flag, so repeated layouts during a sync do
    // not restart it. When a sync starts, true differs from not animating: the button hides and
    // the indicator starts. The next layout finds both true and changes nothing.
    if (indicator && _syncInProgress != indicator->isAnimating()) {
        if (_calendarSetupButton)
            _calendarSetupButton->setHidden(_syncInProgress);
        if (_syncInProgress)
            indicator->startAnimating();
        else
            indicator->stopAnimating();
    }
    if (_calendarSetupButton)
        _calendarSetupButton->setTitle_forState(AppLocalizedString(title).get(), UIControlStateNormal);
    if (_calendarSetupTextLabel) {
        _calendarSetupTextLabel->setText(AppLocalizedString(text).get());
        StyleSetUpHeaderLabel(_calendarSetupTextLabel.get());
    }
    // A hidden button still has its frame and is laid out like a visible one, so hiding it does
    // not change the header's height.
    layoutHeader(_calendarSetupHeaderView.get(), _calendarSetupTextLabel.get(), _calendarSetupButton.get(),
                 tableView()->frame().size.width);
    // Runs after layoutHeader, once the button's frame is final. The two frames are used together
    // without conversion, so both views must share a superview. For a button at x 30, 240 wide,
    // and an indicator 37 wide, the offset is 120 - 18.5 = 101.5, cut to 101, and the indicator
    // goes to x 131.
    if (indicator && _calendarSetupButton) {
        const CGRect button = _calendarSetupButton->frame();
        CGRect frame = indicator->frame();
        frame.origin.x = button.origin.x + std::floor(button.size.width * 0.5 - frame.size.width * 0.5);
        frame.origin.y = button.origin.y + std::floor(button.size.height * 0.5 - frame.size.height * 0.5);
        indicator->setFrame(frame);
    }
}

// Notifications.

void SetUpCalendarAlarmsController::_xmlSyncManagerDidStartSync(NSNotification*) {
    // The flag is set before the layout, which reads it.
    setSyncInProgress(true);
    _layoutCalendarSetupHeaderView();
}

// The layout asks the exporter again whether the file is on the server, so after a first export
// the button can change from syncing to subscribing.
void SetUpCalendarAlarmsController::_ICSExporterDidExportCalendar(NSNotification*) {
    setSyncInProgress(false);
    _layoutCalendarSetupHeaderView();
}

// Every end of a sync ends the display, failed or not: a sync that ends well is not always followed
// by an export (the feature turned off meanwhile), and the button must not stay hidden then.
void SetUpCalendarAlarmsController::_xmlSyncManagerDidFinishSync(NSNotification*) {
    // When the export notice has already cleared the flag, this repeats the layout without
    // touching the indicator.
    setSyncInProgress(false);
    _layoutCalendarSetupHeaderView();
}
