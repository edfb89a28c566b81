#pragma once
// The edit menu: a bar of commands shown above or below a rectangle of a view. It shows the
// standard edit commands (cut, copy, select, select all, paste, delete) and then the custom items,
// each only when a responder along the chain from the first responder takes its action
// (canPerformAction_withSender). Choosing one sends its action by name along that chain, with the
// menu controller as the sender, and hides the menu. Showing and hiding post the will/did
// notifications; an animated change posts the did notification when its animation ends.
#include <string>
#include <vector>

#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSArray.h"
#include "platform/UIKit/UIView.h"

inline NSString* const UIMenuControllerWillShowMenuNotification = NS("UIMenuControllerWillShowMenuNotification");
inline NSString* const UIMenuControllerDidShowMenuNotification = NS("UIMenuControllerDidShowMenuNotification");
inline NSString* const UIMenuControllerWillHideMenuNotification = NS("UIMenuControllerWillHideMenuNotification");
inline NSString* const UIMenuControllerDidHideMenuNotification = NS("UIMenuControllerDidHideMenuNotification");
inline NSString* const UIMenuControllerMenuFrameDidChangeNotification =
    NS("UIMenuControllerMenuFrameDidChangeNotification");

// The platform's numbers.
enum UIMenuControllerArrowDirection : NSInteger {
    UIMenuControllerArrowDefault = 0,
    UIMenuControllerArrowUp = 1,
    UIMenuControllerArrowDown = 2,
    UIMenuControllerArrowLeft = 3,
    UIMenuControllerArrowRight = 4,
};

class UIMenuItem : public NSObject {
    VORN_DECLARE_CLASS(UIMenuItem)
public:
    UIMenuItem() = default;
    UIMenuItem(NSString* title, SEL action) : _title(title), _action(action) {}
    NSString* title() const { return _title.get(); }
    void setTitle(NSString* title) { _title = title; }
    const std::string& action() const { return _action; }
    void setAction(SEL action) { _action = action; }

private:
    Ref<NSString> _title;
    std::string _action;
};

class UIMenuController : public NSObject {
    VORN_DECLARE_CLASS(UIMenuController)
public:
    static constexpr CGFloat BarHeight = 38;
    static constexpr CGFloat ArrowSize = 10;
    static constexpr NSTimeInterval FadeDuration = 0.2;

    static UIMenuController* sharedMenuController();

    bool isMenuVisible() const { return _visible; }
    void setMenuVisible(bool visible) { setMenuVisible_animated(visible, false); }
    // Showing needs a target rectangle in a view that is in a window and at least one command
    // to show; without them nothing happens.
    void setMenuVisible_animated(bool visible, bool animated);
    void setTargetRect_inView(CGRect rect, UIView* view);
    UIMenuControllerArrowDirection arrowDirection() const { return _arrowDirection; }
    void setArrowDirection(UIMenuControllerArrowDirection direction) { _arrowDirection = direction; }
    NSArray* menuItems() const { return _menuItems.get(); }
    void setMenuItems(NSArray* items);
    // Asks the responders again which commands to show, and places the menu again.
    void update();
    // Where the menu is in its window; zero when it is hidden.
    CGRect menuFrame() const;
    // The titles of the commands shown now, in order.
    std::vector<std::string> visibleTitles() const;

    // Sends the shown command at the index and hides the menu: what a tap on it does.
    void chooseItemAtIndex(size_t index);
    // Back to hidden with no items and no target, posting nothing: for tests.
    void reset();

private:
    struct Command {
        Ref<NSString> title;
        std::string action;
    };
    std::vector<Command> availableCommands() const;
    void place();
    void post(NSString* name);

    bool _visible = false;
    CGRect _targetRect{};
    // Held until another target is set, so that the menu never points into a view gone away.
    Ref<UIView> _targetView;
    UIMenuControllerArrowDirection _arrowDirection = UIMenuControllerArrowDefault;
    Ref<NSArray> _menuItems = NSArray::array();
    std::vector<Command> _shown;
    Ref<UIView> _menuView;
};
