/*
 * Builds the rows, titles and bar buttons the sidebar lists have in common, and carries a chosen
 * row's screen over to the content area. The functions keep no state: they look up the application
 * controller anew and go from it to the sidebar's container or to the content controller, either
 * of which may be missing. Back buttons send their action to the container found when they are
 * made, while the home button takes its target from the caller.
 */
#include "app/Classes/SidebarLists.h"

#include "app/Classes/AppController.h"
#include "app/Classes/SidebarCellView.h"
#include "app/Classes/SidebarContainerViewController.h"
#include "app/Classes/VornContentViewController.h"
#include "app/Classes/VornSidebarViewController.h"
#include "app/Controllers/OutlineNode.h"
#include "app/Views/SidebarTitleLabel.h"
#include "app/Views/VornLabel.h"
#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIImageView.h"
#include "platform/UIKit/UINavigationItem.h"
#include "platform/UIKit/UITableView.h"

namespace sidebar_lists {

namespace {
Ref<UIFont> boldFont(CGFloat size) { return UIFont::fontWithName_size(NS("HelveticaNeue-Bold"), size); }
}  // namespace

// Goes from the application controller to its sidebar and on to the container, and gives null at
// the first one missing, so callers must test the result.
SidebarContainerViewController* container() {
    AppController* app = AppController_Common::appController();
    VornSidebarViewController* sidebar = app ? app->sidebarViewController() : nullptr;
    return sidebar ? sidebar->container() : nullptr;
}

void showAtContentRoot(UIViewController* screen) {
    if (SidebarContainerViewController* sidebar = container())
        sidebar->setInboxButtonSelected(false);
    AppController* app = AppController_Common::appController();
    VornContentViewController* content = app ? app->contentViewController() : nullptr;
    // By now the inbox button is already deselected, even when there is no content area to show
    // the screen in.
    if (!content)
        return;
    // A null screen leaves the content root as it is, but the popover is still closed.
    if (screen)
        content->setRootViewController_animated(screen, false);
    content->dismissSidebarPopoverAnimated(true);
}

Ref<SidebarCellView> newCell(UITableViewCellStyle style, NSString* reuseIdentifier) {
    Ref<SidebarCellView> cell = make<SidebarCellView>(style, reuseIdentifier);
    VornLabel* label = cell->vornLabel();
    label->setTextColor(UIColor::colorWithWhite_alpha(0.333, 1).get());
    label->setHighlightedTextColor(UIColor::whiteColor().get());
    // The same font is set three times so that highlighting changes the colours and not the weight
    // or size: the text goes from 0.333 grey to white, and its shadow from white to 0.25 grey.
    label->setFont(boldFont(16).get());
    label->setNormalFont(boldFont(16).get());
    label->setHighlightedFont(boldFont(16).get());
    label->setShadowOffset(CGSizeMake(0, 1));
    label->setShadowColor(UIColor::whiteColor().get());
    label->setNormalTextShadowColor(UIColor::whiteColor().get());
    label->setHighlightedTextShadowColor(UIColor::colorWithWhite_alpha(0.25, 1).get());
    Ref<UIImageView> selected = make<UIImageView>(UIImage::imageNamed(NS("Sidebar-Selected.png")).get());
    selected->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    cell->setSelectedBackgroundView(selected.get());
    return cell;
}

Ref<UIView> newTitleLabel(NSString* title) {
    Ref<UIFont> font = boldFont(18);
    // A null title is not measured; its label gets a size of zero.
    const CGSize size = title ? sizeWithFont(title, font.get()) : CGSizeZero;
    Ref<SidebarTitleLabel> label = make<SidebarTitleLabel>(CGRectMake(0, 0, size.width, size.height));
    label->setText(title);
    label->setTextColor(UIColor::colorWithWhite_alpha(0.333, 1).get());
    label->setFont(font.get());
    label->setShadowOffset(CGSizeMake(0, 1));
    label->setBackgroundColor(UIColor::clearColor().get());
    return label;
}

Ref<UIBarButtonItem> newHomeRightBarButtonItem(NSObject* target, SEL action) {
    Ref<UIButton> button = make<UIButton>(CGRectZero);
    button->setImage_forState(UIImage::imageNamed(NS("SidebarHome.png")).get(), UIControlStateNormal);
    button->setImage_forState(UIImage::imageNamed(NS("SidebarHomePressed.png")).get(), UIControlStateHighlighted);
    // The button starts with an empty frame, so it must be sized after its image is set.
    button->sizeToFit();
    button->addTarget_action_forControlEvents(target, action, UIControlEventTouchUpInside);
    return UIBarButtonItem::itemWithCustomView(button.get());
}

Ref<UIBarButtonItem> newBackItem(NSString* title) {
    Ref<UIButton> back = SidebarContainerViewController::customBackButtonWithTitle(title);
    // Without a container the button is still made, but it has no target and a tap does nothing.
    if (SidebarContainerViewController* sidebar = container())
        back->addTarget_action_forControlEvents(sidebar, "popInteriorNavigationControllerWithAnimation:",
                                                UIControlEventTouchUpInside);
    return UIBarButtonItem::itemWithCustomView(back.get());
}

void styleTable(UITableView* table) {
    table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    table->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    table->setBackgroundColor(UIColor::clearColor().get());
}

// Gives NSNotFound for a null array, a null identifier or no match, so test for it before using
// the result as a row. Objects that are not outline nodes are skipped but still count as
// positions: with identifiers a, b, b, looking for b gives 1.
NSInteger indexOfPersistentIdentifier(NSArray* nodes, NSString* identifier) {
    for (NSUInteger index = 0; identifier && nodes && index < nodes->count(); ++index) {
        auto* node = cast<OutlineNode>(nodes->objectAtIndex(index));
        Ref<NSString> value = node ? node->persistentIdentifier() : nullptr;
        if (value && value->isEqual(identifier))
            return NSInteger(index);
    }
    return NSNotFound;
}

void clearNavigationItemForEditing(UIViewController* list, bool animated) {
    UINavigationItem* item = list->navigationItem();
    // A title view that is not a button, such as the plain title label, stays as it is.
    if (auto* button = cast<UIButton>(item->titleView()))
        button->setEnabled(false);
    item->setLeftBarButtonItem_animated(nullptr, animated);
    item->setRightBarButtonItem_animated(nullptr, animated);
    // With the left item gone, the navigation bar would show its own back button, so that is
    // hidden too.
    item->setHidesBackButton_animated(true, animated);
}

}  // namespace sidebar_lists
