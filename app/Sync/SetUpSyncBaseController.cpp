/*
 * Gives the sync set-up screens a common life cycle, from building the bar button to closing the
 * presentation. On appearing, a screen records the current location of the active sync type, sets
 * the button's state and starts listening for text changes; on disappearing it stops listening. A
 * text change leads to a check of the fields the subclass names, and the result enables or
 * disables the button, whose tap reaches the subclass's save. The method row and the informative
 * labels are built from texts the caller supplies.
 */
#include "app/Sync/SetUpSyncBaseController.h"

#include <algorithm>
#include <limits>

#include "app/Classes/AppController.h"
#include "app/Classes/AppLocalizedString.h"
#include "app/Classes/Editors/CopiedString.h"
#include "app/Classes/Editors/EditableLabeledValueCell.h"
#include "app/Classes/Editors/LabeledCellFunctions.h"
#include "app/Sync/FirstRunController.h"
#include "app/Sync/InformativeLabelContainerView.h"
#include "app/Sync/SyncSetUpSupport.h"
#include "app/UIKit-Extensions/UIColor+VornExtensions.h"
#include "foundation/Base/KZProgrammerErrors.h"
#include "foundation/OpenStepExtensions/NSString+TQSimpleMatching.h"
#include "foundation/Preferences/TQPreference.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIImageView.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UINibRegistry.h"
#include "platform/UIKit/UITextField.h"
#include "sync/Manager/XMLSyncManager.h"
#include "ui-toolkit/ViewControllers/UIViewController+YJIExtensions.h"

VORN_DEFINE_CLASS(SetUpSyncBaseController, UITableViewController)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool saveRegistered = registerMethod<&SetUpSyncBaseController::saveSettingsAndSync>(
    SetUpSyncBaseController::classObject(), "saveSettingsAndSync");
// Registered under the name the bar button sends; the method is virtual, so the call reaches the
// subclass's override.
VORN_LOAD_TIME_REGISTRATION_END

namespace {

constexpr CGFloat PadMethodRowHeight = 64;
constexpr CGFloat PhoneMethodRowHeight = 50;
constexpr CGFloat PadInformativeFontSize = 17;

}  // namespace

SetUpSyncBaseController::SetUpSyncBaseController() : UITableViewController(UITableViewStyleGrouped) {}

// Covers a screen that goes away without viewWillDisappear(), since the observer's block holds a
// plain pointer to this object.
SetUpSyncBaseController::~SetUpSyncBaseController() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

void SetUpSyncBaseController::setSyncMethodText(NSString* text) { _syncMethodText = copiedString(text); }
void SetUpSyncBaseController::setSyncMethodDetailText(NSString* text) { _syncMethodDetailText = copiedString(text); }

void SetUpSyncBaseController::loadView() {
    UITableViewController::loadView();
    if (NSString* nib = auxillaryNibName())
        loadNibNamed_owner_options(NSBundle::mainBundle(), nib, this, nullptr);
}

void SetUpSyncBaseController::viewDidLoad() {
    UITableViewController::viewDidLoad();
    setTitle(AppLocalizedString(NS("Sync Settings")).get());
    tableView()->setScrollEnabled(!SyncSetUpIsPad());

    _syncBarButtonItem = UIBarButtonItem::itemWithTitle_style_target_action(
        AppLocalizedString(NS("Sync")).get(), UIBarButtonItemStyleDone, this, "saveSettingsAndSync");
    navigationItem()->setRightBarButtonItem(_syncBarButtonItem.get());

    // In the first run the bar reads "Sync Setup"; it is set after the general title so that it
    // replaces that one in the bar.
    if (FirstRunController::isPerformingFirstRunSetup()) {
        navigationItem()->setTitle(AppLocalizedString(NS("Sync Setup")).get());
        if (!SyncSetUpIsPad()) {
            tableView()->setBackgroundColor(
                UIColor::colorWithPatternImage(UIImage::imageNamed(NS("WelcomeSplashBackground.png")).get()).get());
        }
    }
}

void SetUpSyncBaseController::viewWillAppear(bool animated) {
    UITableViewController::viewWillAppear(animated);
    _updateLastSyncSettings();
    validateSyncButton();
    // A null object subscribes to the text changes of fields anywhere in the app; the handler
    // picks out those that belong to this screen.
    NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
        this, [this](NSNotification* notification) { _base_textFieldTextDidChange(notification); },
        UITextFieldTextDidChangeNotification, nullptr);
}

void SetUpSyncBaseController::viewWillDisappear(bool animated) {
    UITableViewController::viewWillDisappear(animated);
    // Removes just the text subscription, so other observations under this object stay in place.
    NSNotificationCenter::defaultCenter()->removeObserver_name_object(this, UITextFieldTextDidChangeNotification, nullptr);
}

bool SetUpSyncBaseController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    if (FirstRunController::isPerformingFirstRunSetup() && !SyncSetUpIsPad())
        return orientation == UIInterfaceOrientationPortrait;
    return YJI_defaultShouldAutorotateToInterfaceOrientation(this, orientation);
}

void SetUpSyncBaseController::saveSettingsAndSync() { KZRaiseAbstract(this, "saveSettingsAndSync"); }

Ref<NSSet> SetUpSyncBaseController::textFieldsAffectingSyncButtonEnabledState() { return NSSet::set(); }

// The button is made in viewDidLoad(), so a call before that does nothing.
void SetUpSyncBaseController::validateSyncButton() {
    if (_syncBarButtonItem)
        _syncBarButtonItem->setEnabled(canSaveSettingsAndSync());
}

// One empty field is enough to refuse, and so is an object in the set that is not a text field. An
// empty set gives true, so a screen that names no fields can save at once.
bool SetUpSyncBaseController::canSaveSettingsAndSync() {
    Ref<NSSet> fields = textFieldsAffectingSyncButtonEnabledState();
    for (const id& object : *fields) {
        UITextField* field = cast<UITextField>(object.get());
        if (!field || NSString_TQSimpleMatching::isEmptyString(field->text()))
            return false;
    }
    return true;
}

void SetUpSyncBaseController::cancel() {
    if (UINavigationController* navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

// The screen is held and its presenter read before dismissing, because the dismissal can release
// the screen and cut its link to the presenter. On the tablet the screen's own presentation is
// closed first and then, in the first run, whatever the presenter still presents; on the phone the
// presenter does it in one step.
void SetUpSyncBaseController::dismissModal() {
    Ref<SetUpSyncBaseController> hold = this;
    Ref<UIViewController> presenter = presentingViewController();
    if (SyncSetUpIsPad()) {
        dismissModalViewControllerAnimated(false);
        // Inside the first-run sheet a chooser presented over it may be gone now, the sheet not.
        if (FirstRunController::isPerformingFirstRunSetup() && presenter && presenter->presentedViewController()) {
            const UIViewController::Completion nothing = [] {};
            presenter->dismissViewControllerAnimated_completion(true, &nothing);
        }
    } else if (presenter) {
        presenter->dismissModalViewControllerAnimated(false);
    }
    UIApplication::sharedApplication()->setStatusBarStyle_animated(AppController_Common::defaultStatusBarStyle(), true);
}

// Null is also the result before the view is loaded, without forcing it to load, and when the
// tagged view is of another class.
UITextField* SetUpSyncBaseController::textFieldForEditableLabeledValueCellWithTag_inRowAtIndexPath(
    NSInteger tag, NSIndexPath* indexPath) {
    UITableViewCell* cell = isViewLoaded() ? tableView()->cellForRowAtIndexPath(indexPath) : nullptr;
    auto* editable = cell ? cast<EditableLabeledValueCell>(cell->contentView()->viewWithTag(tag)) : nullptr;
    return editable ? editable->valueField() : nullptr;
}

// Rewrites one preference and leaves the other two as they were: with WebDAV in effect the WebDAV
// address is refreshed, while a Bonjour server used earlier stays remembered. Types not listed
// change nothing.
void SetUpSyncBaseController::_updateLastSyncSettings() {
    switch (XMLSyncManager::syncType()) {
    case XMLSyncTypeSyncService:
        TQPreference::preferenceForKey(LastSyncTarvelSyncUserPreferenceKey)
            ->setStringValue(XMLSyncManager::tarvelSyncUser().get());
        break;
    case XMLSyncTypeWebDAV:
        TQPreference::preferenceForKey(LastSyncWebDAVURLPreferenceKey)
            ->setStringValue(XMLSyncManager::syncURIDisplayString().get());
        break;
    case XMLSyncTypeBonjour:
        TQPreference::preferenceForKey(LastSyncLocalWebServerIdentifierPreferenceKey)
            ->setStringValue(XMLSyncManager::bonjourSyncServerIdentifier().get());
        break;
    default: break;
    }
}

// The set is asked for anew at this point because a subclass may count a field only while its row
// is visible.
void SetUpSyncBaseController::_base_textFieldTextDidChange(NSNotification* notification) {
    if (textFieldsAffectingSyncButtonEnabledState()->containsObject(notification->object()))
        validateSyncButton();
}

// Sections after the first have no rows here, so a subclass that adds rows must supply their
// counts and cells itself.
NSInteger SetUpSyncBaseController::tableView_numberOfRowsInSection(UITableView*, NSInteger section) {
    return section == MethodSection ? 1 : 0;
}

Ref<UITableViewCell> SetUpSyncBaseController::tableView_cellForRowAtIndexPath(UITableView*, NSIndexPath* indexPath) {
    return section(indexPath) == MethodSection && row(indexPath) == 0 ? methodCell() : nullptr;
}

Ref<UITableViewCell> SetUpSyncBaseController::methodCell() {
    Ref<UITableViewCell> cell = make<UITableViewCell>(UITableViewCellStyleSubtitle, nullptr);
    if (SyncSetUpIsPad())
        cell->detailTextLabel()->setFont(UIFont::systemFontOfSize(UIFont::smallSystemFontSize()).get());
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    if (_showsSelectedModeCheckmark) {
        cell->imageView()->setImage(UIImage::imageNamed(NS("BlueCheck.png")).get());
        cell->imageView()->setHighlightedImage(UIImage::imageNamed(NS("WhiteCheck.png")).get());
        cell->textLabel()->setTextColor(UIColor_VornExtensions::selectedOptionColor().get());
    } else {
        cell->imageView()->setImage(SyncSetUpClearCheckImage());
        cell->textLabel()->setTextColor(UIColor::blackColor().get());
    }
    cell->textLabel()->setText(_syncMethodText.get());
    cell->detailTextLabel()->setText(_syncMethodDetailText.get());
    return cell;
}

// A detail text needs the taller row, 64 on the tablet and 50 on the phone. Without one, and for
// other rows, the table's own height applies.
CGFloat SetUpSyncBaseController::tableView_heightForRowAtIndexPath(UITableView* table, NSIndexPath* indexPath) {
    if (section(indexPath) == MethodSection && row(indexPath) == 0 &&
        !NSString_TQSimpleMatching::isEmptyString(_syncMethodDetailText.get()))
        return SyncSetUpIsPad() ? PadMethodRowHeight : PhoneMethodRowHeight;
    return table->rowHeight();
}

Ref<UIView> SetUpSyncBaseController::informativeViewWithText(NSString* text) {
    return informativeViewWithText_topMargin_bottomMargin_interfaceOrientation(text, 0, 0, UIInterfaceOrientationPortrait);
}

Ref<UIView> SetUpSyncBaseController::informativeViewWithText_interfaceOrientation(NSString* text,
                                                                                  UIInterfaceOrientation orientation) {
    return informativeViewWithText_topMargin_bottomMargin_interfaceOrientation(text, 0, 0, orientation);
}

Ref<UIView> SetUpSyncBaseController::informativeViewWithText_topMargin_bottomMargin(NSString* text, CGFloat top,
                                                                                   CGFloat bottom) {
    return informativeViewWithText_topMargin_bottomMargin_interfaceOrientation(text, top, bottom,
                                                                               UIInterfaceOrientationPortrait);
}

// Measures the label first and then makes the container to fit. The left inset also serves on the
// right, and the top inset below: with, say, insets of 20 left and 8 top, a width of 320, margins
// of 5 and 7 and a text 40 high, the label sits at (20, 13), 280 wide, and the container is 5 + 8
// + 40 + 8 + 7 = 68 high.
Ref<UIView> SetUpSyncBaseController::informativeViewWithText_topMargin_bottomMargin_interfaceOrientation(
    NSString* text, CGFloat top, CGFloat bottom, UIInterfaceOrientation orientation) {
    const CGFloat width = InformativeLabelContainerView::preferredViewWidthForOrientation(orientation);
    const UIEdgeInsets insets = InformativeLabelContainerView::labelEdgeInsets();
    const CGRect place = CGRectMake(insets.left, top + insets.top, width - 2 * insets.left, 0);

    Ref<UILabel> label = make<UILabel>(place);
    label->setTag(InformativeLabelContainerView::LabelTag);
    label->setLineBreakMode(NSLineBreakByWordWrapping);
    label->setNumberOfLines(0);
    label->setText(text);
    ApplyShadowedLabelStyle(label.get());
    // Alignment and font are set after the shared style so that they hold whatever it sets, and
    // before measuring, because the font decides the height.
    label->setTextAlignment(NSTextAlignmentCenter);
    label->setFont(UIFont::systemFontOfSize(SyncSetUpIsPad() ? PadInformativeFontSize : UIFont::systemFontSize()).get());
    label->setOpaque(false);
    // The width is fixed and the height limit left open, so the text wraps and the result is its
    // full height.
    const CGFloat height = label->sizeThatFits(CGSizeMake(place.size.width, std::numeric_limits<CGFloat>::max())).height;
    label->setFrame(CGRectMake(place.origin.x, place.origin.y, place.size.width, height));

    Ref<InformativeLabelContainerView> container = make<InformativeLabelContainerView>(
        CGRectMake(0, 0, width, top + insets.top + height + insets.top + bottom));
    // The height does not flex: it was computed for the width of the given orientation.
    container->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    container->addSubview(label.get());
    return container;
}
