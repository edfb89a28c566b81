/*
 * Builds a set-up screen and keeps its Sync button in step with the text fields while the screen
 * is showing. loadView creates the footer, header and buttons; viewDidLoad then installs either
 * the footer or a navigation bar item, as _shouldUseFooterButtons decides. validateSyncButton is
 * where the paths meet: it runs after loading, on each appearance and on relevant text changes,
 * and applies canSaveSettingsAndSync to the buttons that exist. Subclasses steer this by
 * overriding the set of fields, the save action and the hooks.
 */
#include "ui-library/iPad/Sync/YJISetUpSyncBaseController.h"

#include "foundation/Base/KZProgrammerErrors.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UIImageView.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UINavigationItem.h"
#include "platform/UIKit/UINibRegistry.h"
#include "platform/UIKit/UITableView.h"
#include "platform/UIKit/UITableViewCell.h"
#include "ui-library/iPad/Sync/YJIEditableLabeledValueCell.h"
#include "ui-toolkit/Buttons/YJIBarButtonItem.h"
#include "ui-toolkit/YJILocalizedString.h"

VORN_DEFINE_CLASS(YJISetUpSyncBaseController, UITableViewController)

namespace {

constexpr CGFloat DetailedRowHeight = 64;
constexpr CGFloat FooterHeight = 60;
constexpr CGFloat InformativeLabelX = 60;
constexpr CGFloat InformativeLabelWidth = 380;
constexpr CGFloat InformativeWidth = 500;
constexpr CGFloat InformativeSpacing = 10;

}  // namespace

YJISetUpSyncBaseController::YJISetUpSyncBaseController() : UITableViewController(UITableViewStyleGrouped) {}

// The observer block captures this, so it must be removed before the object goes away. If
// observation has already stopped, the call returns at once.
YJISetUpSyncBaseController::~YJISetUpSyncBaseController() { setObservingTextChanges(false); }

UIImage* YJISetUpSyncBaseController::clearCheckImage() {
    // Nothing is drawn into a non-opaque context, so the image comes out fully transparent; scale
    // 0 means the screen's own scale. leakRef hands the static pointer a reference that is not
    // released, which keeps the image alive for later calls.
    static UIImage* image = [] {
        Ref<UIImage> check = UIImage::imageNamed(NS("BlueCheck.png"));
        UIGraphicsBeginImageContextWithOptions(check ? check->size() : CGSizeMake(1, 1), false, 0);
        Ref<UIImage> clear = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        return clear.leakRef();
    }();
    return image;
}

Ref<UIView> YJISetUpSyncBaseController::informativeViewWithText_topMargin_bottomMargin(NSString* text,
                                                                                      CGFloat topMargin,
                                                                                      CGFloat bottomMargin) {
    auto label = make<UILabel>(
        CGRectMake(InformativeLabelX, topMargin + InformativeSpacing, InformativeLabelWidth, 0));
    label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    label->setLineBreakMode(NSLineBreakByWordWrapping);
    label->setNumberOfLines(0);
    label->setText(text);
    label->setFont(UIFont::systemFontOfSize(12));
    label->setShadowColor(UIColor::whiteColor());
    label->setShadowOffset(CGSizeMake(0, 1));
    label->setBackgroundColor(UIColor::clearColor());
    label->setOpaque(false);
    // The label starts with height 0; with unlimited lines and a fixed width, this grows it to fit
    // the wrapped text, so it must come before the height is read.
    label->sizeToFit();
    // With a top margin of 16, a bottom margin of 0 and a label 30 high, the container is 16 + 10
    // + 30 + 10 + 0 = 66 high and the label starts at y 26.
    CGFloat height = topMargin + InformativeSpacing + label->frame().size.height + InformativeSpacing + bottomMargin;
    auto container = make<UIView>(CGRectMake(0, 0, InformativeWidth, height));
    container->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    container->addSubview(label);
    return container;
}

void YJISetUpSyncBaseController::saveSettingsAndSync() { KZRaiseAbstract(this, "saveSettingsAndSync"); }

void YJISetUpSyncBaseController::cancel() {
    if (UINavigationController* navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

Ref<NSSet> YJISetUpSyncBaseController::textFieldsAffectingSyncButtonEnabledState() { return NSSet::set(); }

bool YJISetUpSyncBaseController::canSaveSettingsAndSync() {
    Ref<NSArray> fields = textFieldsAffectingSyncButtonEnabledState()->allObjects();
    // An empty set passes, so a subclass that names no fields has Sync enabled from the start.
    // Only the length is tested: a single space counts as filled in.
    for (NSObject* object : *fields) {
        auto* field = cast<UITextField>(object);
        if (!field || !field->text() || !field->text()->length())
            return false;
    }
    return true;
}

void YJISetUpSyncBaseController::validateSyncButton() {
    const bool enabled = canSaveSettingsAndSync();
    // Either button may be absent: the bar item is made only when the footer is not used, and
    // viewDidUnload drops the footer's button.
    if (_syncButton)
        _syncButton->setEnabled(enabled);
    if (_syncBarButtonItem)
        _syncBarButtonItem->setEnabled(enabled);
}

UITextField* YJISetUpSyncBaseController::textFieldForEditableLabeledValueCellWithTag_inRowAtIndexPath(
    NSInteger tag, NSIndexPath* indexPath) {
    // UIKit returns null here for a row that is not visible, so the field can be found only while
    // its row is on screen.
    UITableViewCell* row = tableView()->cellForRowAtIndexPath(indexPath);
    auto* cell = cast<YJIEditableLabeledValueCell>(row ? row->contentView()->viewWithTag(tag) : nullptr);
    return cell ? cell->valueField() : nullptr;
}

// The screen's interface: the title, the two footer buttons and the views around the table.
void YJISetUpSyncBaseController::loadView() {
    UITableViewController::loadView();
    CGFloat width = tableView()->bounds().size.width;
    _footerView = make<UIView>(CGRectMake(0, 0, width, FooterHeight));
    _footerView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
    _titleLabel = make<UILabel>(CGRectMake(20, 0, width - 40, 44));
    _cancelButton = UIButton::buttonWithType(UIButtonTypeRoundedRect);
    _cancelButton->setFrame(CGRectMake(20, 8, 120, 44));
    _cancelButton->addTarget_action_forControlEvents(this, "cancel", UIControlEventTouchUpInside);
    _syncButton = UIButton::buttonWithType(UIButtonTypeRoundedRect);
    // With a width of 540 the button spans 400 to 520, leaving the same 20 points at the right
    // that Cancel has at the left; the flexible left margin keeps it there on resizing.
    _syncButton->setFrame(CGRectMake(width - 140, 8, 120, 44));
    _syncButton->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
    _syncButton->addTarget_action_forControlEvents(this, "saveSettingsAndSync", UIControlEventTouchUpInside);
    _footerView->addSubview(_cancelButton);
    _footerView->addSubview(_syncButton);
    _tableHeaderView = make<UIView>(CGRectMake(0, 0, width, 44));
    _tableHeaderView->addSubview(_titleLabel);
    _tableFooterView = make<UIView>(CGRectMake(0, 0, width, 10));
    // Loaded last, with this controller as owner, so the default views already exist by then.
    if (NSString* auxiliary = auxillaryNibName())
        (void)UINibRegistry::loadNibNamed_owner_options(auxiliary, this, nullptr);
}

void YJISetUpSyncBaseController::viewDidLoad() {
    UITableViewController::viewDidLoad();
    setTitle(YJILocalizedString(NS("Sync Setup")));
    navigationItem()->setHidesBackButton(_shouldUseFooterButtons());
    // A visible navigation bar already carries the title, so the header with the title label is
    // dropped and the table gets a null header.
    UINavigationController* navigation = navigationController();
    if (navigation && !navigation->isNavigationBarHidden())
        _tableHeaderView = nullptr;
    UITableView* table = tableView();
    table->setTableHeaderView(_tableHeaderView);
    table->setTableFooterView(_tableFooterView);
    table->setAlwaysBounceVertical(false);
    if (_shouldUseFooterButtons()) {
        CGFloat height = _footerView->frame().size.height;
        // The footer lies over the table's lower edge, and the inset lets the last rows scroll
        // clear of it. With bounds 620 high from y 0 and a footer of 60, the footer sits at y 560.
        table->setContentInset(UIEdgeInsetsMake(0, 0, height, 0));
        CGRect bounds = table->bounds();
        _footerView->setFrame(CGRectMake(bounds.origin.x, CGRectGetMaxY(bounds) - height, bounds.size.width, height));
        table->addSubview(_footerView);
        _syncButton->setTitle_forState(YJILocalizedString(NS("Sync")), UIControlStateNormal);
        _cancelButton->setTitle_forState(YJILocalizedString(NS("Cancel")), UIControlStateNormal);
        _titleLabel->setText(YJILocalizedString(NS("Vornix Sync Setup")));
    } else {
        auto item = make<YJIBarButtonItem>();
        item->initWithTitle_style_target_action(YJILocalizedString(NS("Sync")), UIBarButtonItemStyleDone, this,
                                                "saveSettingsAndSync");
        _syncBarButtonItem = Ref<UIBarButtonItem>(item);
        navigationItem()->setRightBarButtonItem(_syncBarButtonItem);
    }
    // Must follow both branches, so that a bar item made just above also gets its enabled state.
    validateSyncButton();
}

void YJISetUpSyncBaseController::viewWillAppear(bool animated) {
    UITableViewController::viewWillAppear(animated);
    // The hook runs before validation so that any settings it changes are taken into account.
    _updateLastSyncSettings();
    validateSyncButton();
    setObservingTextChanges(true);
}

void YJISetUpSyncBaseController::viewWillDisappear(bool animated) {
    UITableViewController::viewWillDisappear(animated);
    setObservingTextChanges(false);
}

void YJISetUpSyncBaseController::viewDidUnload() {
    _syncButton = nullptr;
    _cancelButton = nullptr;
    _tableHeaderView = nullptr;
    _footerView = nullptr;
    UITableViewController::viewDidUnload();
}

void YJISetUpSyncBaseController::setObservingTextChanges(bool observe) {
    // Makes repeated calls harmless: a second viewWillAppear does not add a second observer, which
    // would validate twice per change.
    if (observe == _observingTextChanges)
        return;
    _observingTextChanges = observe;
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    if (!observe) {
        center->removeObserver_name_object(this, UITextFieldTextDidChangeNotification, nullptr);
        return;
    }
    // The null object subscribes to changes in every text field, so the block filters by the
    // subclass's set. It asks for that set anew each time because rows, and the fields in them,
    // can be rebuilt.
    center->addObserver_selector_name_object(
        this,
        [this](NSNotification* notification) {
            if (textFieldsAffectingSyncButtonEnabledState()->containsObject(notification->object()))
                validateSyncButton();
        },
        UITextFieldTextDidChangeNotification, nullptr);
}

NSInteger YJISetUpSyncBaseController::tableView_numberOfRowsInSection(UITableView*, NSInteger section) {
    return section == 0 ? 1 : 0;
}

Ref<UITableViewCell> YJISetUpSyncBaseController::tableView_cellForRowAtIndexPath(UITableView*, NSIndexPath* indexPath) {
    // Only the sync-method row is supplied here. A subclass that adds sections must build their
    // rows itself and pass on just this one.
    if (section(indexPath) != 0 || row(indexPath) != 0)
        return nullptr;
    auto cell = make<UITableViewCell>(UITableViewCellStyleSubtitle, nullptr);
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    if (_showsSelectedModeCheckmark) {
        cell->imageView()->setImage(UIImage::imageNamed(NS("BlueCheck.png")));
        cell->imageView()->setHighlightedImage(UIImage::imageNamed(NS("WhiteCheck.png")));
    } else {
        // The blank image has the check mark's size, so the text keeps the same indent with or
        // without the mark.
        cell->imageView()->setImage(clearCheckImage());
        cell->textLabel()->setTextColor(UIColor::blackColor());
    }
    cell->textLabel()->setText(_syncMethodText);
    cell->detailTextLabel()->setText(_syncMethodDetailText);
    return cell;
}

CGFloat YJISetUpSyncBaseController::tableView_heightForRowAtIndexPath(UITableView* tableView, NSIndexPath*) {
    // The index path is ignored, so a detail text makes rows in a subclass's own sections 64
    // points high too, unless it overrides this.
    return _syncMethodDetailText && _syncMethodDetailText->length() ? DetailedRowHeight : tableView->rowHeight();
}

// The names must match the action strings given to the buttons in loadView and viewDidLoad.
// saveSettingsAndSync is virtual, so a call through its member pointer reaches the subclass's
// override.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool setUpBaseRegistered =
    registerMethod<&YJISetUpSyncBaseController::saveSettingsAndSync>(YJISetUpSyncBaseController::classObject(),
                                                                      "saveSettingsAndSync") &&
    registerMethod<&YJISetUpSyncBaseController::cancel>(YJISetUpSyncBaseController::classObject(), "cancel");
VORN_LOAD_TIME_REGISTRATION_END
