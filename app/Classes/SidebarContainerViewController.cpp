/*
 * Builds the sidebar: a header with the quick entry and inbox buttons above a navigation stack of
 * lists. Most of the state is made in loadView(), so the methods that can run earlier either check
 * for missing views or load the view first. The inbox button's selection and the number of
 * remaining inbox tasks together decide the header's colours, and both changes pass through
 * _updateInboxCounter(). Actions reach the content side through the application controller, which
 * may be absent.
 */
#include "app/Classes/SidebarContainerViewController.h"

#include "app/Classes/AppController.h"
#include "app/Classes/AppLocalizedString.h"
#include "app/Classes/ArchivingViewController.h"
#include "app/Classes/InteriorNavigationController.h"
#include "app/Classes/SidebarContentView.h"
#include "app/Classes/VornContentViewController.h"
#include "app/UIKit-Extensions/UIButton+Extensions.h"
#include "app/UIKit-Extensions/UIImage+Stretchable.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UITableViewController.h"

VORN_DEFINE_CLASS(SidebarContainerViewController, UIViewController)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool sidebarContainerActionsRegistered =
    registerMethod<&SidebarContainerViewController::openInbox>(SidebarContainerViewController::classObject(),
                                                               "openInbox:") &&
    registerMethod<&SidebarContainerViewController::showQuickEntry>(SidebarContainerViewController::classObject(),
                                                                    "showQuickEntry:") &&
    registerMethod<&SidebarContainerViewController::popInteriorNavigationControllerWithAnimation>(
        SidebarContainerViewController::classObject(), "popInteriorNavigationControllerWithAnimation:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

constexpr CGFloat InboxLabelTop = 17;
constexpr CGFloat CounterGap = 12;
// How far the badge's top lies above the counter's top, so that the badge surrounds the digits.
constexpr CGFloat BadgeRise = 20;
// Negative, so the header buttons start 3 points above the header's own top edge.
constexpr CGFloat HeaderButtonTop = -3;
constexpr CGFloat QuickEntryButtonLeft = 8;
// The inbox button's right edge. Its left edge follows from the image: one 80 points wide starts
// at 232.
constexpr CGFloat InboxButtonRight = 312;
constexpr CGFloat GearButtonHeight = 44;

// The inbox's colours: grey text on the header when empty (black when selected), light gold on
// the badge when it holds actions.
struct LabelColours {
    Ref<UIColor> text;
    Ref<UIColor> shadow;
    CGSize shadowOffset;
};

// The shadow lies 1 point below the text here, and 1 point above it in the badge colours.
LabelColours headerLabelColours(bool selected) {
    return {selected ? UIColor::colorWithWhite_alpha(0, 1) : UIColor::colorWithWhite_alpha(0.35, 1),
            selected ? UIColor::colorWithWhite_alpha(0.8, 0.65) : UIColor::colorWithWhite_alpha(1, 0.65),
            CGSizeMake(0, 1)};
}

LabelColours badgeLabelColours() {
    // UIColor takes the hue as a fraction of the circle, so 43 degrees becomes about 0.119.
    constexpr CGFloat hue = 43.0 / 360.0;
    return {UIColor::colorWithHue_saturation_brightness_alpha(hue, 0.2, 1.0, 0.6),
            UIColor::colorWithHue_saturation_brightness_alpha(hue, 0.73, 0.7, 0.75), CGSizeMake(0, -1)};
}

void applyColours(UILabel* label, const LabelColours& colours) {
    label->setTextColor(colours.text.get());
    label->setShadowColor(colours.shadow.get());
    label->setShadowOffset(colours.shadowOffset);
}

Ref<UIFont> headerFont(CGFloat size) { return UIFont::fontWithName_size(NS("HelveticaNeue-Bold"), size); }

// A custom button showing the image, at the image's size.
Ref<UIButton> imageButton(NSString* imageName) {
    Ref<UIImage> image = UIImage::imageNamed(imageName);
    // A missing image gives a button of size zero instead of a null dereference.
    const CGSize size = image ? image->size() : CGSizeZero;
    Ref<UIButton> button = make<UIButton>(CGRectMake(0, 0, size.width, size.height));
    button->setImage_forState(image.get(), UIControlStateNormal);
    return button;
}

}  // namespace

SidebarContainerViewController::SidebarContainerViewController() = default;

// The content view points back at this controller and may outlive it if something else still holds
// it, so the pointer is cleared. If the view was never loaded, there is nothing to clear.
SidebarContainerViewController::~SidebarContainerViewController() {
    if (_contentView)
        _contentView->setSidebarViewController(nullptr);
}

Ref<UIButton> SidebarContainerViewController::customBackButtonWithTitle(NSString* title) {
    Ref<UIButton> button = make<UIButton>(CGRectZero);
    // The 30-point cap keeps the arrow end of the image from being stretched when the title makes
    // the button wider.
    button->setBackgroundImage_forState(StretchableImageNamed(NS("InsetBackButton.png"), 30, 0).get(),
                                        UIControlStateNormal);
    button->setBackgroundImage_forState(StretchableImageNamed(NS("InsetBackButtonPressed.png"), 30, 0).get(),
                                        UIControlStateHighlighted);
    button->setTitle_forState(title, UIControlStateNormal);
    button->setTitleColor_forState(UIColor::colorWithWhite_alpha(0.333, 1).get(), UIControlStateNormal);
    button->setTitleShadowColor_forState(UIColor::whiteColor().get(), UIControlStateNormal);
    setTitleLabelShadowOffset(button.get(), CGSizeMake(0, 1));
    setTitleLabelFont(button.get(), UIFont::boldSystemFontOfSize(12).get());
    button->setTitleEdgeInsets(UIEdgeInsetsMake(0, 13, 0, 10));
    CGSize size = button->sizeThatFits(CGSizeMake(157, 31));
    // The fitted width is limited to 157 before the title's side insets, 13 and 10, are added. A
    // title needing 60 gives a button 83 wide, and one needing 200 stops at 180.
    size.width = std::min<CGFloat>(size.width, 157) + 23;
    size.height = std::min<CGFloat>(size.height, 31);
    button->setFrame(CGRectMake(0, 0, size.width, size.height));
    return button;
}

// The name has to be on the list of restorable screens before its class is looked up, so an
// arbitrary class name cannot be instantiated here. An unlisted name and an unknown class both
// give null, which callers have to handle.
Ref<UIViewController> SidebarContainerViewController::screenNamed(NSString* className) {
    if (!ArchivingViewController::isRestorableScreenName(className))
        return nullptr;
    Class* screenClass = Class::named(className);
    return screenClass ? cast<UIViewController>(screenClass->createInstance()) : nullptr;
}

// The order matters: the header's parts come first, then the first counter update that needs them,
// then the interior stack below the header. The view is set once all of it is in place.
void SidebarContainerViewController::loadView() {
    _gearButton = imageButton(NS("LargeSettingsDark.png"));
    _gearButton->setFrame(CGRectMake(0, 0, _gearButton->frame().size.width, GearButtonHeight));
    _gearButton->setShowsTouchWhenHighlighted(true);
    AppController* app = AppController_Common::appController();
    // The gear sends straight to the content controller and not to this class, so that controller
    // has to exist when the view loads for the gear to get its action.
    if (VornContentViewController* content = app ? app->contentViewController() : nullptr)
        _gearButton->addTarget_action_forControlEvents(content, "showGearMenu:", UIControlEventTouchUpInside);
    _gearItem = UIBarButtonItem::itemWithCustomView(_gearButton.get());
    _syncItem = SyncBarButtonItem::syncBarButtonItem();
    navigationItem()->setRightBarButtonItem(_gearItem.get());
    navigationItem()->setLeftBarButtonItem(_syncItem.get());

    _contentView = make<SidebarContentView>(CGRectMake(0, 0, Width, ContentHeight));
    SetStretchedLayerContents(_contentView.get(), StretchableImageNamed(NS("SidebarBackgroundStrip.png"), 0, 1).get());
    _contentView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // A back pointer, which the destructor clears again.
    _contentView->setSidebarViewController(this);

    _headerView = make<UIView>(CGRectMake(0, 0, Width, HeaderHeight));
    _headerView->setBackgroundColor(UIColor::clearColor().get());

    _quickEntryButton = imageButton(NS("NotepadPlus.png"));
    _quickEntryButton->setFrame(CGRectOffset(_quickEntryButton->frame(), QuickEntryButtonLeft, HeaderButtonTop));
    _quickEntryButton->addTarget_action_forControlEvents(this, "showQuickEntry:", UIControlEventTouchUpInside);
    _headerView->addSubview(_quickEntryButton.get());

    _inboxButton = imageButton(NS("InboxZero.png"));
    const CGFloat inboxWidth = _inboxButton->frame().size.width;
    // The button's frame starts at the origin, so the offset is also its final position.
    _inboxButton->setFrame(CGRectOffset(_inboxButton->frame(), InboxButtonRight - inboxWidth, HeaderButtonTop));
    _inboxButton->setImage_forState(UIImage::imageNamed(NS("InboxZeroSelected.png")).get(), UIControlStateSelected);
    _inboxButton->addTarget_action_forControlEvents(this, "openInbox:", UIControlEventTouchUpInside);
    _headerView->addSubview(_inboxButton.get());

    Ref<NSString> inboxTitle =
        NSBundle::mainBundle()->localizedStringForKey_value_table(NS("Inbox <terse>"), NS("Inbox"), nullptr);
    // As wide as the button, so that centred text sits in its middle, and as high as the title
    // measured in the font it is drawn with.
    _inboxLabel = make<UILabel>(
        CGRectMake(0, InboxLabelTop, inboxWidth, sizeWithFont(inboxTitle.get(), headerFont(18).get()).height));
    _inboxLabel->setText(inboxTitle.get());
    _inboxLabel->setFont(headerFont(18).get());
    _inboxLabel->setBackgroundColor(UIColor::clearColor().get());
    _inboxLabel->setTextAlignment(NSTextAlignmentCenter);
    applyColours(_inboxLabel.get(), headerLabelColours(false));
    _inboxButton->addSubview(_inboxLabel.get());

    // A title 22 points high gives 17 + 22 + 12 = 51 for the counter, and the badge then starts 20
    // higher, at 31.
    const CGFloat counterTop = CGRectGetMaxY(_inboxLabel->frame()) + CounterGap;
    // As high as the counter's own text: a label draws only within its bounds, and the height of
    // the 18-point label would cut the 32-point digits in half.
    _inboxCountLabel =
        make<UILabel>(CGRectMake(0, counterTop, inboxWidth, sizeWithFont(NS("0"), headerFont(32).get()).height + 2));
    _inboxCountLabel->setFont(headerFont(32).get());
    _inboxCountLabel->setBackgroundColor(UIColor::clearColor().get());
    _inboxCountLabel->setTextAlignment(NSTextAlignmentCenter);
    applyColours(_inboxCountLabel.get(), badgeLabelColours());

    _inboxItem = make<UIImageView>(UIImage::imageNamed(NS("InboxItem.png")).get());
    const CGSize badgeSize = _inboxItem->frame().size;
    _inboxItem->setFrame(
        CGRectMake((inboxWidth - badgeSize.width) / 2, counterTop - BadgeRise, badgeSize.width, badgeSize.height));
    // Hidden until _updateInboxCounter() has seen a number above zero.
    _inboxItem->setHidden(true);
    // Added before the counter, so that the digits are drawn on top of the badge.
    _inboxButton->addSubview(_inboxItem.get());
    _inboxButton->addSubview(_inboxCountLabel.get());

    // The interior stack does not exist yet, so there is no top list to refresh and this call just
    // fills in the counter. It has to come after the counter label and the badge are made, since
    // both are changed.
    updateOutlineWithAnimation(false);
    _contentView->addSubview(_headerView.get());

    Ref<UIViewController> home = screenNamed(SidebarHomeControllerClassName);
    _interiorNavigationController = make<InteriorNavigationController>(home.get());
    _interiorNavigationController->navigationBar()->setBackgroundImage_forBarMetrics(
        UIImage::imageNamed(NS("Sidebar-Parent-Background.png")).get(), UIBarMetricsDefault);
    _interiorNavigationController->navigationBar()->setTranslucent(true);
    _interiorNavigationController->view()->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                                               UIViewAutoresizingFlexibleHeight);
    addChildViewController(_interiorNavigationController.get());
    _contentView->addSubview(_interiorNavigationController->view());

    // From here on isViewLoaded() holds, and interiorNavigationController() begins to return the
    // stack.
    setView(_contentView.get());
    // The content side's sidebar button (made already when the sidebar was hidden from the start,
    // in portrait) names the list the stack starts on.
    if (home && home->title()) {
        AppController* app = AppController_Common::appController();
        if (VornContentViewController* content = app ? app->contentViewController() : nullptr)
            content->updateSidebarPopoverButtonWithTitle(home->title());
    }
}

// loadView() gives the interior stack no frame of its own. It is set here from the current bounds
// whenever the view is about to appear.
void SidebarContainerViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    _layoutInteriorNavigationControllerInContainerView(view());
}

// Gives the stack all the space below the header: with bounds 700 high and a header ending at 120,
// it gets 580. Does nothing until both the header and the stack have been made.
void SidebarContainerViewController::_layoutInteriorNavigationControllerInContainerView(UIView* containerView) {
    if (!_interiorNavigationController || !_headerView)
        return;
    const CGRect bounds = containerView->bounds();
    const CGFloat headerBottom = CGRectGetMaxY(_headerView->frame());
    _interiorNavigationController->view()->setFrame(
        CGRectMake(bounds.origin.x, headerBottom, bounds.size.width, bounds.size.height - headerBottom));
}

UIViewController* SidebarContainerViewController::topViewController() const {
    return _interiorNavigationController ? _interiorNavigationController->topViewController() : nullptr;
}

// Looks at the root of the stack and not at its top, so the home list is found even while other
// lists are pushed over it. A root of another class gives null.
UIViewController* SidebarContainerViewController::homeController() const {
    Ref<NSArray> stack = _interiorNavigationController ? _interiorNavigationController->viewControllers() : nullptr;
    UIViewController* root = stack && stack->count() > 0 ? cast<UIViewController>(stack->objectAtIndex(0)) : nullptr;
    Class* homeClass = Class::named(SidebarHomeControllerClassName);
    return root && homeClass && root->isKindOfClass(homeClass) ? root : nullptr;
}

// Returns null before the view is loaded, and asking does not load it.
InteriorNavigationController* SidebarContainerViewController::interiorNavigationController() const {
    return isViewLoaded() ? _interiorNavigationController.get() : nullptr;
}

void SidebarContainerViewController::updateOutlineWithAnimation(bool animated) {
    _updateInboxCounter();
    if (UIViewController* top = topViewController())
        AppScreenUpdateOutline(top, animated);
}

// At zero the badge is hidden and the digit takes the header's colours, which depend on whether
// the button is selected. With three tasks the badge shows and the digit is gold, selected or not.
// No application controller counts as zero.
void SidebarContainerViewController::_updateInboxCounter() {
    // Lets updateOutlineWithAnimation() be called before the view is loaded.
    if (!_inboxCountLabel)
        return;
    AppController* app = AppController_Common::appController();
    Ref<NSArray> remaining = app ? app->flattenedRemainingInboxTasks() : nullptr;
    const NSUInteger count = remaining ? remaining->count() : 0;
    _inboxItem->setHidden(count == 0);
    applyColours(_inboxCountLabel.get(), count == 0 ? headerLabelColours(inboxButtonSelected()) : badgeLabelColours());
    _inboxCountLabel->setText(NSString::stringWithFormat(NS("%d"), NSInteger(count)).get());
}

bool SidebarContainerViewController::inboxButtonSelected() const { return _inboxButton && _inboxButton->isSelected(); }

void SidebarContainerViewController::setInboxButtonSelected(bool selected) {
    // Loads the view if needed, since the button and labels used below are made in loadView().
    view();
    // Has to come before _updateInboxCounter(), which reads the selection back from the button to
    // choose the colours.
    _inboxButton->setSelected(selected);
    applyColours(_inboxLabel.get(), headerLabelColours(selected));
    // Selecting the inbox takes the selection off the current list's row, so the two are not shown
    // selected together. Deselecting the inbox leaves the list alone.
    if (selected)
        _clearSidebarSelection();
    _updateInboxCounter();
}

namespace {

// The table of a sidebar list: a table view controller's own, or the table the home and
// perspective lists place in their plain view.
UITableView* sidebarListTable(UIViewController* list) {
    // Checked before the view is touched, so that looking for a selection does not load a list's
    // view as a side effect.
    if (!list || !list->isViewLoaded())
        return nullptr;
    if (auto* tableList = cast<UITableViewController>(list))
        return tableList->tableView();
    if (auto* table = cast<UITableView>(list->view()))
        return table;
    // Just the direct subviews are searched, and the first table found wins. A table nested deeper
    // is not seen.
    Ref<NSArray> subviews = list->view()->subviews();
    for (NSObject* subview : *subviews) {
        if (auto* table = cast<UITableView>(subview))
            return table;
    }
    return nullptr;
}

}  // namespace

void SidebarContainerViewController::_clearSidebarSelection() {
    UITableView* table = sidebarListTable(topViewController());
    Ref<NSIndexPath> selected = table ? table->indexPathForSelectedRow() : nullptr;
    if (!selected)
        return;
    table->deselectRowAtIndexPath_animated(selected.get(), false);
    // Deselecting a row from code does not notify the delegate, so it is told here and the list
    // can react as it would to a tap.
    if (UITableViewDelegate* delegate = table->delegate())
        delegate->tableView_didDeselectRowAtIndexPath(table, selected.get());
}

// The button is selected even when there is no content controller to show the inbox in.
void SidebarContainerViewController::openInbox(NSObject*) {
    setInboxButtonSelected(true);
    AppController* app = AppController_Common::appController();
    VornContentViewController* content = app ? app->contentViewController() : nullptr;
    if (!content)
        return;
    // Editing ends before the root is replaced, so the new inbox screen does not start in edit
    // mode.
    content->setEditing_animated(false, true);
    // A new inbox screen is made on each tap, replacing whatever the content area showed. If none
    // can be made, the content stays and the popover still closes.
    if (Ref<UIViewController> inbox = screenNamed(SidebarInboxControllerClassName))
        content->setRootViewController_animated(inbox.get(), true);
    content->dismissSidebarPopoverAnimated(true);
}

void SidebarContainerViewController::showQuickEntry(NSObject*) {
    AppController* app = AppController_Common::appController();
    if (!app)
        return;
    // Closed without animation, so the popover is out of the way before the quick entry appears. A
    // missing content controller does not prevent the quick entry.
    if (VornContentViewController* content = app->contentViewController())
        content->dismissSidebarPopoverAnimated(false);
    app->showQuickEntry();
}

// Does nothing before the view is loaded. At the root list there is nothing to pop, so the stack
// stays as it is.
void SidebarContainerViewController::popInteriorNavigationControllerWithAnimation(NSObject*) {
    if (_interiorNavigationController)
        _interiorNavigationController->popViewControllerAnimated(true);
}
