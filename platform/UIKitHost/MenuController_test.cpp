// The edit menu over a responder: which commands it shows as the chain answers, where it stands,
// its notifications, and a tap on a command sending the action by name.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/UIKit/UIKeyboard.h"
#include "platform/UIKit/UIMenuController.h"
#include "platform/UIKit/UIPasteboard.h"
#include "platform/UIKit/UITextField.h"
#include "platform/UIKitHost/TestSupport/ApplicationFixture.h"

using Trace = std::vector<std::string>;

// A view that takes the first responder's place and flags, copies only when allowed.
class MenuTestResponder : public UIView {
    VORN_DECLARE_CLASS(MenuTestResponder)
public:
    using UIView::UIView;
    // Has to be set before a command is sent to the view, since both actions write through it. A
    // view that is only asked what it can do may leave it null.
    Trace* trace = nullptr;
    bool copies = false;
    // A plain view refuses, and the menu's commands are decided from the first responder.
    bool canBecomeFirstResponder() override { return true; }
    // Answers for copying by the flag alone, though the method exists; other actions are left to
    // the base class.
    bool canPerformAction_withSender(SEL action, NSObject* sender) override {
        if (action == "copy:")
            return copies;
        return UIView::canPerformAction_withSender(action, sender);
    }
    void flag_(NSObject* sender) {
        trace->push_back(std::string("flag from ") + (sender == UIMenuController::sharedMenuController() ? "menu" : "?"));
    }
    void copy_(NSObject*) { trace->push_back("copy"); }
};
VORN_DEFINE_CLASS(MenuTestResponder, UIView)

namespace {

// Runs once, before any test, and gives the class its two actions under the names that the menu
// sends.
bool menuMethodsRegistered = [] {
    registerMethod<&MenuTestResponder::flag_>(MenuTestResponder::classObject(), "flag:");
    registerMethod<&MenuTestResponder::copy_>(MenuTestResponder::classObject(), "copy:");
    return true;
}();

// Cuts fractions off, so a frame centred on half a point still compares as whole numbers.
std::string menuRectText(CGRect r) {
    return std::to_string(int(r.origin.x)) + "," + std::to_string(int(r.origin.y)) + " " +
           std::to_string(int(r.size.width)) + "x" + std::to_string(int(r.size.height));
}

// Writes the menu's notifications and the responder's actions into one trace, so a test can check
// the order between them.
struct EditMenu : vorn_test::ApplicationFixture {
    void SetUp() override {
        ASSERT_TRUE(menuMethodsRegistered);
        responder->trace = &trace;
        window->addSubview(responder.get());
        // The sixteen letters of "UIMenuController" are cut from each name, which leaves for
        // example "WillShowMenuNotification".
        for (NSString* name : {UIMenuControllerWillShowMenuNotification, UIMenuControllerDidShowMenuNotification,
                               UIMenuControllerWillHideMenuNotification, UIMenuControllerDidHideMenuNotification})
            NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
                application.get(), [this](NSNotification* n) { trace.push_back(n->name()->UTF8String().substr(16)); },
                name, nullptr);
        // No responder here has a method for the second item, so its absence from the titles shows
        // that the chain was asked.
        menu->setMenuItems(NSArray::arrayWithObjects({make<UIMenuItem>(NS("Flag"), "flag:"),
                                                      make<UIMenuItem>(NS("Nobody"), "nobodyTakesThis:")})
                               .get());
    }
    // The observer goes first, so resetting the menu adds nothing to the trace. The menu and the
    // keyboard are shared and would carry their state into the next test.
    void TearDown() override {
        NSNotificationCenter::defaultCenter()->removeObserver(application.get());
        menu->reset();
        UIResponder::clearFirstResponder();
        UIKeyboard::shared().reset();
    }
    Trace take() { return std::exchange(trace, {}); }

    Trace trace;
    UIMenuController* menu = UIMenuController::sharedMenuController();
    Ref<MenuTestResponder> responder = make<MenuTestResponder>(CGRectMake(200, 300, 300, 100));
};

TEST_F(EditMenu, ShowsWhatTheChainTakesAndSendsTheTappedCommandByName) {
    ASSERT_TRUE(responder->becomeFirstResponder());
    // The responder stands at 200,300, so in the window this target is at 300,340, with its centre
    // at x = 325.
    menu->setTargetRect_inView(CGRectMake(100, 40, 50, 20), responder.get());
    menu->setMenuVisible_animated(true, false);
    EXPECT_EQ(take(), (Trace{"WillShowMenuNotification", "DidShowMenuNotification"}));
    EXPECT_EQ(menu->visibleTitles(), (std::vector<std::string>{"Flag"}));
    // Above the target, centred on it, its arrow pointing down at it.
    const CGRect frame = menu->menuFrame();
    // The menu's lower edge meets the target's top, 300 + 40 = 340.
    EXPECT_EQ(CGRectGetMaxY(frame), 340);
    EXPECT_NEAR(CGRectGetMidX(frame), 325, 1);

    // The chain answers again on update.
    responder->copies = true;
    menu->update();
    EXPECT_EQ(menu->visibleTitles(), (std::vector<std::string>{"Copy", "Flag"}));

    // A tap on the second command: the menu fades, the action goes out with the menu as sender.
    const CGFloat x = CGRectGetMaxX(frame) - 10, y = CGRectGetMinY(frame) + 15;
    // The point was measured while "Flag" stood alone, but it is right of the centre and still
    // falls on "Flag" now that "Copy" stands before it.
    run("touch 1 began " + std::to_string(x) + " " + std::to_string(y) + "\ntouch 1 ended " + std::to_string(x) +
        " " + std::to_string(y) + "\nadvance 0.5\n");
    // The action goes out while the menu fades: after the will notification and before the did
    // one.
    EXPECT_EQ(take(), (Trace{"WillHideMenuNotification", "flag from menu", "DidHideMenuNotification"}));
    EXPECT_FALSE(menu->isMenuVisible());
    EXPECT_TRUE(CGRectIsEmpty(menu->menuFrame()));
}

TEST_F(EditMenu, AFirstResponderThatRefusesACommandKeepsItOffTheMenuWhateverTheChainAbove) {
    // The container up the chain would copy; the first responder inside it does not.
    Ref<MenuTestResponder> container = make<MenuTestResponder>(CGRectMake(0, 0, 600, 600));
    container->copies = true;
    window->addSubview(container.get());
    // Moves the responder out of the window and into the container, which becomes the next one up
    // its chain.
    container->addSubview(responder.get());
    ASSERT_TRUE(responder->becomeFirstResponder());
    menu->setTargetRect_inView(CGRectMake(100, 40, 50, 20), responder.get());
    menu->setMenuVisible_animated(true, false);
    EXPECT_EQ(menu->visibleTitles(), (std::vector<std::string>{"Flag"}));
    container->removeFromSuperview();
}

TEST_F(EditMenu, StandsBelowATargetNearTheTopOrWhenAskedAndNeedsSomethingToShow) {
    ASSERT_TRUE(responder->becomeFirstResponder());
    // The target covers y from 340 to 360. Above it, the 48 point menu starts at 340 - 48 = 292;
    // with the arrow up, it starts at the target's bottom, 360.
    const struct {
        CGRect target;
        UIMenuControllerArrowDirection arrow;
        const char* frame;
    } cases[] = {
        {CGRectMake(100, 40, 50, 20), UIMenuControllerArrowDefault, "297,292 57x48"},
        {CGRectMake(100, 40, 50, 20), UIMenuControllerArrowUp, "297,360 57x48"},
        {CGRectMake(100, 40, 50, 20), UIMenuControllerArrowDown, "297,292 57x48"},
    };
    for (const auto& c : cases) {
        menu->setArrowDirection(c.arrow);
        menu->setTargetRect_inView(c.target, responder.get());
        menu->setMenuVisible(true);
        EXPECT_EQ(menuRectText(menu->menuFrame()), c.frame) << c.arrow;
        menu->setMenuVisible(false);
    }
    auto top = make<MenuTestResponder>(CGRectMake(0, 0, 768, 60));
    top->trace = &trace;
    window->addSubview(top.get());
    menu->setArrowDirection(UIMenuControllerArrowDefault);
    // Only 10 points are free above this target, too few for the menu, so it goes to the target's
    // bottom at 10 + 20 = 30.
    menu->setTargetRect_inView(CGRectMake(300, 10, 40, 20), top.get());
    menu->setMenuVisible(true);
    EXPECT_EQ(menu->menuFrame().origin.y, 30) << "no room above: below the target";
    menu->setMenuVisible(false);

    // Nothing the chain takes: the menu does not show.
    menu->setMenuItems(nullptr);
    // Drops the lines of the showings above, so the last check proves that the refused one posted
    // nothing.
    take();
    menu->setMenuVisible(true);
    EXPECT_FALSE(menu->isMenuVisible());
    EXPECT_EQ(take(), Trace{});
}

TEST_F(EditMenu, ATextFieldOffersTheEditCommandsItsSelectionAllows) {
    auto field = make<UITextField>(CGRectMake(100, 100, 300, 31));
    window->addSubview(field.get());
    field->setText(NS("hello world"));
    ASSERT_TRUE(field->becomeFirstResponder());
    // The pasteboard is shared, and anything left on it would add "Paste" to the titles.
    UIPasteboard::generalPasteboard()->setItems(nullptr);
    menu->setMenuItems(nullptr);
    menu->setTargetRect_inView(field->bounds(), field.get());
    menu->setMenuVisible(true);
    EXPECT_EQ(menu->visibleTitles(), (std::vector<std::string>{"Select", "Select All"}));
    menu->setMenuVisible(false);

    field->setSelectedRange(NSMakeRange(0, 5));
    menu->setMenuVisible(true);
    // Part of the text is selected, so "Select" gives way to the commands that act on a selection,
    // while "Select All" still has more to take.
    EXPECT_EQ(menu->visibleTitles(), (std::vector<std::string>{"Cut", "Copy", "Select All", "Delete"}));
    // Index 0 is "Cut" in the titles just checked: it moves "hello" to the pasteboard and leaves
    // the space before "world".
    menu->chooseItemAtIndex(0);
    EXPECT_EQ(field->text()->UTF8String(), " world");
    EXPECT_EQ(UIPasteboard::generalPasteboard()->string()->UTF8String(), "hello");
    // Lets the menu fade out before it is shown again.
    run("advance 0.5\n");
    menu->setMenuVisible(true);
    // The cut left no selection but filled the pasteboard, so "Select" is back and "Paste" is
    // offered.
    EXPECT_EQ(menu->visibleTitles(), (std::vector<std::string>{"Select", "Select All", "Paste"}));
}

}  // namespace
