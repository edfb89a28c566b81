/*
 * Lays out a sidebar row and handles the actions of its accessories. The list gives the cell an
 * outline node or a perspective identifier, and the actions later combine these with the
 * controllers reached through the application controller. The star's state is read from the home
 * list each time the star is built, so the cell keeps no flag of its own. Layout starts from the
 * superclass result and adjusts it.
 */
#include "app/Classes/SidebarCellView.h"

#include "app/Classes/AppController.h"
#include "app/Classes/HomeController.h"
#include "app/Classes/LibraryController.h"
#include "app/Classes/SidebarContainerViewController.h"
#include "app/Classes/VornSidebarViewController.h"
#include "app/Controllers/OutlineNode.h"
#include "app/Views/VornLabel.h"
#include "platform/CoreGraphics/CGGeometry.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIImageView.h"

VORN_DEFINE_CLASS(SidebarCellView, UITableViewCell)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool sidebarCellActionsRegistered =
    registerMethod<&SidebarCellView::toggleFavorite>(SidebarCellView::classObject(), "toggleFavorite") &&
    registerMethod<&SidebarCellView::drillDown>(SidebarCellView::classObject(), "drillDown");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// Gives null as soon as one link of the chain is absent, so callers need a single check.
SidebarContainerViewController* sidebarContainer() {
    AppController* app = AppController_Common::appController();
    VornSidebarViewController* sidebar = app ? app->sidebarViewController() : nullptr;
    return sidebar ? sidebar->container() : nullptr;
}

Ref<UIView> hairline(CGRect frame, CGFloat white) {
    Ref<UIView> line = make<UIView>(frame);
    line->setBackgroundColor(UIColor::colorWithWhite_alpha(white, 1).get());
    line->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    return line;
}

}  // namespace

SidebarCellView::SidebarCellView(UITableViewCellStyle style, NSString* reuseIdentifier)
    : UITableViewCell(style, reuseIdentifier) {
    // The sizes here are placeholders: layoutSubviews() sets the real frames of both lines and of
    // the label.
    _topLine = hairline(CGRectMake(0, 0, 1, 1), 0.93);
    _bottomLine = hairline(CGRectMake(0, 0, 0, 1), 0.76);
    addSubview(_topLine.get());
    addSubview(_bottomLine.get());
    setBackgroundColor(UIColor::clearColor().get());
    _vornLabel = make<VornLabel>(CGRectMake(60, 0, 1, 1));
    _vornLabel->setBackgroundColor(UIColor::clearColor().get());
    contentView()->addSubview(_vornLabel.get());
}

void SidebarCellView::setOutlineNode(OutlineNode* node) { _outlineNode = node; }

void SidebarCellView::setPerspectiveIdentifier(NSString* identifier) {
    // A copy, so that a mutable string changed by the caller later cannot alter which perspective
    // the star acts on.
    _perspectiveIdentifier = identifier ? cast<NSString>(identifier->copy()) : nullptr;
}

void SidebarCellView::setPerspectiveAccessory() {
    SidebarContainerViewController* container = sidebarContainer();
    auto* home = container ? cast<HomeController>(container->homeController()) : nullptr;
    const bool starred = home && _perspectiveIdentifier && home->perspectiveIdentifierIsNode(_perspectiveIdentifier.get());
    Ref<UIButton> star = make<UIButton>(CGRectZero);
    star->setImage_forState(UIImage::imageNamed(starred ? NS("StarOn.png") : NS("StarOff.png")).get(),
                            UIControlStateNormal);
    star->sizeToFit();
    // The action is sent by name, so this string has to match the one registered for
    // toggleFavorite() above.
    star->addTarget_action_forControlEvents(this, "toggleFavorite", UIControlEventTouchUpInside);
    setAccessoryView(star.get());
}

void SidebarCellView::toggleFavorite() {
    SidebarContainerViewController* container = sidebarContainer();
    auto* home = container ? cast<HomeController>(container->homeController()) : nullptr;
    if (!home || !_perspectiveIdentifier)
        return;
    // Keeps the cell alive while the home list changes, because the cell is still used afterwards
    // to rebuild the star.
    Ref<SidebarCellView> hold = this;
    if (home->perspectiveIdentifierIsNode(_perspectiveIdentifier.get()))
        home->removePerspectiveNode(_perspectiveIdentifier.get());
    else
        home->addPerspectiveNode(_perspectiveIdentifier.get());
    setPerspectiveAccessory();
}

void SidebarCellView::drillDown() {
    SidebarContainerViewController* container = sidebarContainer();
    // Drilling down works only while the library list is on top of the sidebar's stack. With
    // another list there the action does nothing.
    auto* library = container ? cast<LibraryController>(container->topViewController()) : nullptr;
    if (library && _outlineNode)
        library->drillDownWithTopLevelObject(_outlineNode->representedObject());
}

void SidebarCellView::layoutSubviews() {
    // Has to run first: the image, content and accessory frames read below are the ones it sets.
    UITableViewCell::layoutSubviews();
    const CGRect content = contentView()->bounds();
    const CGFloat labelHeight = _vornLabel->sizeThatFits(content.size).height;
    UIImageView* image = imageView();
    if (image->image()) {
        CGRect frame = image->frame();
        // Widens or narrows the image frame to 32 about its centre, then moves it 5 to the right.
        // A frame at x 10 and 20 wide becomes x 9 and 32 wide, so its centre goes from 20 to 25.
        frame.origin.x += (frame.size.width - ImageWidth) * 0.5 + 5;
        frame.size.width = ImageWidth;
        image->setFrame(CGRectIntegral(frame));
        image->setContentMode(UIViewContentModeCenter);
    } else {
        image->setFrame(CGRectZero);
    }
    const CGFloat imageWidth = image->frame().size.width;
    // With an image 32 wide the inset is 42, so the label starts at 52. Without one it is 5 and
    // the label starts at 15. The width leaves 10 points free at the right in both cases.
    const CGFloat inset = imageWidth > 0 ? imageWidth + 10 : 5;
    CGRect labelFrame = CGRectIntegral(CGRectMake(inset + 10, content.origin.y + (content.size.height - labelHeight) * 0.5,
                                                  content.size.width - 20 - inset, labelHeight));
    const CGRect bounds = this->bounds();
    // The lines use the cell's bounds and not those of the content view, so they also run past the
    // accessory.
    _topLine->setFrame(CGRectMake(bounds.origin.x, bounds.origin.y, bounds.size.width, 1));
    _bottomLine->setFrame(CGRectMake(bounds.origin.x, CGRectGetMaxY(bounds) - 1, bounds.size.width, 1));
    if (UIView* accessory = accessoryView()) {
        // The accessory moves 5 points left, and the label gives up the same 5 points to keep the
        // gap between them.
        accessory->setFrame(CGRectOffset(accessory->frame(), -5, 0));
        labelFrame.size.width -= 5;
    }
    _vornLabel->setFrame(labelFrame);
}

void SidebarCellView::prepareForReuse() {
    UITableViewCell::prepareForReuse();
    // Just the accessory is dropped here. The outline node and the perspective identifier stay
    // until the list sets them for the next row.
    setAccessoryView(nullptr);
}
