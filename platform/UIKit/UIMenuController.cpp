/*
 * Keeps the edit menu's state and draws its bar. Showing collects the commands the responder
 * accepts into _shown, place() turns them into a bar positioned in the target's window, and a tap
 * in the bar comes back through chooseItemAtIndex, which hides the menu and sends the action. The
 * bar's titles are copied from _shown in order, so an index means the same command in both. The
 * target must be set, and its view be in a window, before the menu is shown.
 */
#include "platform/UIKit/UIMenuController.h"

#include <algorithm>
#include <cmath>

#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "platform/UIKit/NeutralLook.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UITouch.h"
#include "platform/UIKit/UIWindow.h"

namespace {

constexpr CGFloat ItemPadding = 14;
constexpr CGFloat FontSize = 14;

UIFont* menuFont() {
    static Ref<UIFont> font = UIFont::boldSystemFontOfSize(FontSize);
    return font.get();
}

// The bar of commands with its arrow, drawn dark; a tap on a command chooses it.
class MenuBarView : public UIView {
    VORN_DECLARE_CLASS(MenuBarView)
public:
    std::vector<Ref<NSString>> titles;
    // Where the arrow's tip is along the bar, and whether it points up (the bar below the target).
    CGFloat arrowX = 0;
    bool arrowUp = false;

    // One width per title: the text rounded up plus padding on both sides, so a text 30.2 points
    // wide gives 31 + 28 = 59. Placing, drawing and hit testing share this method, which keeps the
    // tapped command the one drawn under the finger.
    std::vector<CGFloat> itemWidths() const {
        std::vector<CGFloat> widths;
        for (const auto& title : titles)
            widths.push_back(std::ceil(sizeWithFont(title.get(), menuFont()).width) + 2 * ItemPadding);
        return widths;
    }
    // The view is BarHeight + ArrowSize = 48 points high. The bar fills 38 of them, starting at 10
    // when the arrow is above it and at 0 when it is below.
    CGRect barRect() const {
        const CGRect b = bounds();
        return CGRectMake(0, arrowUp ? UIMenuController::ArrowSize : 0, b.size.width, UIMenuController::BarHeight);
    }
    void drawRect(CGRect) override {
        CGContextRef c = UIGraphicsGetCurrentContext();
        const CGRect bar = barRect();
        vorn_uikit::setFill(c, vorn_uikit::NeutralPalette::BlackBarTop);
        Ref<CGPath> path = CGPathCreateWithRoundedRect(bar, 7, nullptr);
        CGContextAddPath(c, path.get());
        CGContextFillPath(c);
        const CGFloat a = UIMenuController::ArrowSize;
        // The arrow stands on the bar's edge facing the target: a triangle 20 points wide at its
        // base and 10 high, with its tip at the view's edge.
        const CGFloat baseY = arrowUp ? CGRectGetMinY(bar) : CGRectGetMaxY(bar);
        CGContextMoveToPoint(c, arrowX - a, baseY);
        CGContextAddLineToPoint(c, arrowX, arrowUp ? baseY - a : baseY + a);
        CGContextAddLineToPoint(c, arrowX + a, baseY);
        CGContextFillPath(c);
        CGFloat x = 0;
        const std::vector<CGFloat> widths = itemWidths();
        for (size_t i = 0; i < titles.size(); ++i) {
            // A dividing line goes at the left edge of every command but the first, 6 points short
            // of the bar at top and bottom.
            if (i > 0) {
                vorn_uikit::setFill(c, vorn_uikit::NeutralPalette::BarEdge);
                CGContextFillRect(c, CGRectMake(x, bar.origin.y + 6, 1, bar.size.height - 12));
            }
            vorn_uikit::setFill(c, vorn_uikit::NeutralPalette::TextOnTint);
            const CGSize size = sizeWithFont(titles[i].get(), menuFont());
            drawAtPoint_withFont(titles[i].get(),
                                 CGPointMake(std::round(x + (widths[i] - size.width) / 2),
                                             std::round(CGRectGetMidY(bar) - size.height / 2)),
                                 menuFont());
            x += widths[i];
        }
    }
    // Nothing happens on touching down; the command is chosen when the finger lifts.
    void touchesBegan_withEvent(NSSet*, UIEvent*) override {}
    void touchesEnded_withEvent(NSSet* touches, UIEvent*) override {
        auto* touch = cast<UITouch>(touches->anyObject());
        const CGPoint point = touch->locationInView(this);
        // The strip beside the arrow belongs to the view but not to the bar, so a tap there
        // chooses nothing.
        if (!CGRectContainsPoint(barRect(), point))
            return;
        CGFloat x = 0;
        const std::vector<CGFloat> widths = itemWidths();
        for (size_t i = 0; i < widths.size(); ++i) {
            // Walks the right edges of the commands. With widths 59 and 70, a tap at 60 passes the
            // first (60 is not below 59) and falls in the second (below 129).
            if (point.x < x + widths[i]) {
                UIMenuController::sharedMenuController()->chooseItemAtIndex(i);
                return;
            }
            x += widths[i];
        }
    }
};

// The standard commands, in the order the menu shows them.
struct StandardCommand {
    const char* action;
    const char* title;
};
constexpr StandardCommand StandardCommands[] = {{"cut:", "Cut"},       {"copy:", "Copy"},   {"select:", "Select"},
                                                {"selectAll:", "Select All"}, {"paste:", "Paste"}, {"delete:", "Delete"}};

}  // namespace

VORN_DEFINE_CLASS(MenuBarView, UIView)
VORN_DEFINE_CLASS(UIMenuItem, NSObject)
VORN_DEFINE_CLASS(UIMenuController, NSObject)

UIMenuController* UIMenuController::sharedMenuController() {
    static Ref<UIMenuController> shared = make<UIMenuController>();
    return shared.get();
}

// Takes a copy, so later changes to the caller's array don't reach the menu. Null becomes an empty
// array because availableCommands() goes through _menuItems without a null check.
void UIMenuController::setMenuItems(NSArray* items) { _menuItems = items ? NSArray::arrayWithArray(items) : NSArray::array(); }

// A visible menu moves at once but keeps its commands; update() is what asks for them again.
void UIMenuController::setTargetRect_inView(CGRect rect, UIView* view) {
    _targetRect = rect;
    _targetView = view;
    if (_visible)
        place();
}

std::vector<UIMenuController::Command> UIMenuController::availableCommands() const {
    std::vector<Command> commands;
    // The first responder is asked, or the target view when there is none. With neither, the list
    // is empty and the menu won't show.
    UIResponder* start = UIResponder::currentFirstResponder();
    if (!start)
        start = _targetView.get();
    if (!start)
        return commands;
    auto* self = const_cast<UIMenuController*>(this);
    // The first responder decides what its menu offers: one that refuses a command keeps it off
    // the menu even when a responder further up the chain (the application's delegate, say)
    // would take it.
    for (const StandardCommand& command : StandardCommands)
        if (start->canPerformAction_withSender(command.action, self))
            commands.push_back({NSString::stringWithUTF8String(command.title), command.action});
    for (NSObject* object : *_menuItems) {
        auto* item = cast<UIMenuItem>(object);
        // A custom item without a title or an action is left out, even if the responder would
        // accept it.
        if (item && item->title() && !item->action().empty() && start->canPerformAction_withSender(item->action(), self))
            commands.push_back({item->title(), item->action()});
    }
    return commands;
}

std::vector<std::string> UIMenuController::visibleTitles() const {
    std::vector<std::string> titles;
    if (_visible)
        for (const auto& command : _shown)
            titles.push_back(command.title->UTF8String());
    return titles;
}

// The bar is a subview of the window, so its frame is already in window coordinates. During a
// fade-out _visible is already false, and this gives zero.
CGRect UIMenuController::menuFrame() const { return _visible && _menuView ? _menuView->frame() : CGRectZero; }

void UIMenuController::post(NSString* name) {
    NSNotificationCenter::defaultCenter()->postNotificationName_object(name, this);
}

// Rebuilds the bar from _shown and positions it. It does nothing when the target has left its
// window.
void UIMenuController::place() {
    UIWindow* window = _targetView ? _targetView->window() : nullptr;
    if (!window || !_menuView)
        return;
    auto* bar = static_cast<MenuBarView*>(_menuView.get());
    // The titles must be in place before itemWidths() is asked, since the widths come from them.
    bar->titles.clear();
    for (const auto& command : _shown)
        bar->titles.push_back(command.title);
    CGFloat width = 0;
    for (CGFloat w : bar->itemWidths())
        width += w;
    const CGRect target = _targetView->convertRect_toView(_targetRect, window);
    const CGRect area = window->bounds();
    const CGFloat height = BarHeight + ArrowSize;
    // Above the target with the arrow down, unless asked otherwise or there is no room.
    bool below = _arrowDirection == UIMenuControllerArrowUp;
    // With a status bar of 20 points, a target at 60 leaves 60 - 48 = 12, which is under 20, so
    // the menu goes below; at 68 it just fits above. The other directions, left and right among
    // them, put it above without this test.
    if (_arrowDirection == UIMenuControllerArrowDefault)
        below = CGRectGetMinY(target) - height < CGRectGetMinY(area) + UIDeviceProfile::shared().statusBarHeight();
    // Centred on the target but kept 4 points from the window's sides. In a window 320 wide, a
    // menu of 200 on a target centred at 310 would start at 210 and is held at 116. The inner max
    // keeps the upper limit from dropping below the lower one, which std::clamp requires; a menu
    // too wide for the window starts at the left margin.
    const CGFloat x = std::clamp(std::round(CGRectGetMidX(target) - width / 2), CGRectGetMinX(area) + 4,
                                 std::max(CGRectGetMinX(area) + 4, CGRectGetMaxX(area) - width - 4));
    const CGFloat y = below ? CGRectGetMaxY(target) : CGRectGetMinY(target) - height;
    bar->arrowUp = below;
    // The tip follows the target's middle but leaves room for half the arrow's base and 4 points
    // more. In the example above, 310 - 116 = 194 is held at 200 - 14 = 186.
    bar->arrowX = std::clamp(CGRectGetMidX(target) - x, ArrowSize + 4, std::max(ArrowSize + 4, width - ArrowSize - 4));
    const CGRect frame = CGRectMake(x, y, width, height);
    // Compared before the new frame is set, so that placing the menu where it already was posts no
    // frame change.
    const bool moved = !CGRectEqualToRect(bar->frame(), frame);
    bar->setFrame(frame);
    bar->setNeedsDisplay();
    if (bar->superview() != window)
        window->addSubview(bar);
    else
        window->bringSubviewToFront(bar);
    if (moved)
        post(UIMenuControllerMenuFrameDidChangeNotification);
}

// Commands may have come or gone since the menu was shown. If none is left, it is hidden without a
// fade.
void UIMenuController::update() {
    if (!_visible)
        return;
    _shown = availableCommands();
    if (_shown.empty()) {
        setMenuVisible_animated(false, false);
        return;
    }
    place();
}

void UIMenuController::setMenuVisible_animated(bool visible, bool animated) {
    if (visible == _visible)
        return;
    // Keeps the controller alive through the observers called below, and through the completion
    // blocks, which copy this reference.
    Ref<UIMenuController> hold = this;
    if (visible) {
        if (!_targetView || !_targetView->window())
            return;
        _shown = availableCommands();
        if (_shown.empty())
            return;
        // The bar is made on first showing and reused afterwards. It isn't opaque because the
        // rounded corners and the space beside the arrow must show what lies behind.
        if (!_menuView) {
            _menuView = Ref<UIView>(make<MenuBarView>().get());
            _menuView->setOpaque(false);
        }
        post(UIMenuControllerWillShowMenuNotification);
        // Set before place(), so that an observer of the frame change already gets the real frame
        // from menuFrame().
        _visible = true;
        place();
        if (!animated) {
            // An earlier fade-out may have left the reused bar at alpha 0.
            _menuView->setAlpha(1);
            post(UIMenuControllerDidShowMenuNotification);
            return;
        }
        _menuView->setAlpha(0);
        UIView::animateWithDuration_animations_completion(
            FadeDuration, [&] { _menuView->setAlpha(1); },
            [hold](bool) { hold->post(UIMenuControllerDidShowMenuNotification); });
        return;
    }
    post(UIMenuControllerWillHideMenuNotification);
    _visible = false;
    Ref<UIView> menu = _menuView;
    if (!animated) {
        menu->removeFromSuperview();
        post(UIMenuControllerDidHideMenuNotification);
        return;
    }
    UIView::animateWithDuration_animations_completion(
        FadeDuration, [&] { menu->setAlpha(0); },
        [hold, menu](bool) {
            // The menu may have been shown again while it faded out. The same bar is then in use
            // and must stay in the window; the did-hide notification is posted all the same.
            if (!hold->_visible)
                menu->removeFromSuperview();
            hold->post(UIMenuControllerDidHideMenuNotification);
        });
}

void UIMenuController::chooseItemAtIndex(size_t index) {
    if (!_visible || index >= _shown.size())
        return;
    Ref<UIMenuController> hold = this;
    // Copied before hiding, since observers of the will-hide notification run while the menu still
    // counts as visible and may call update(), which replaces _shown.
    const std::string action = _shown[index].action;
    // Hidden before the action is sent, so an action that shows the menu again isn't undone by
    // this hiding.
    setMenuVisible_animated(false, true);
    if (UIApplication* application = UIApplication::existingApplication())
        application->sendAction_to_from_forEvent(action, nullptr, this, nullptr);
}

// Sets the fields directly instead of going through setMenuVisible_animated, which would post
// notifications. The bar view itself is kept for the next showing.
void UIMenuController::reset() {
    if (_menuView)
        _menuView->removeFromSuperview();
    _visible = false;
    _shown.clear();
    _targetView = nullptr;
    _targetRect = CGRectZero;
    _arrowDirection = UIMenuControllerArrowDefault;
    _menuItems = NSArray::array();
}
