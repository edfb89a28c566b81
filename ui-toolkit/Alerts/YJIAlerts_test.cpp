/*
 * Drives alerts and action sheets through taps, calls in code and the application's move to the
 * background, and records which actions ran. The actions are notes that append a name to a shared
 * list, so one comparison shows both which action ran and how often. The tables of cases clear
 * that list before each row. The alert tests also count references, because a shown alert has to
 * keep itself alive and then let go.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIWindow.h"
#include "ui-toolkit/Alerts/YJIActionSheet.h"
#include "ui-toolkit/Alerts/YJIAlert.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"

namespace vorn_test {
namespace {

class YJIAlertTest : public ToolkitFixture {
protected:
    // Makes an action that appends the name to ran when it runs. It captures the fixture, so it
    // must not run after the test has ended.
    YJIAlert::Action note(const char* name) {
        return [this, name] { ran.push_back(name); };
    }
    // Taps the button of that index on the alert or sheet, through the window.
    void tapButton(UIView* container, NSInteger index) {
        // Rendered first so that the buttons have their final places before the touch point is
        // worked out.
        render();
        Ref<NSArray> subviews = container->subviews();
        for (NSObject* object : *subviews) {
            auto* button = cast<UIButton>(object);
            // A button is found by its tag, which holds its index; other subviews are passed over.
            if (!button || button->tag() != index)
                continue;
            // Windows fill the screen, so the window's coordinates are the screen's.
            const CGPoint centre = button->convertPoint_toView(
                CGPointMake(CGRectGetMidX(button->bounds()), CGRectGetMidY(button->bounds())), nullptr);
            const std::string at = std::to_string(centre.x) + " " + std::to_string(centre.y);
            // The touch begins and ends at the button's centre, and a second passes so that what
            // the tap sets off can finish.
            run("touch 1 began " + at + "\ntouch 1 ended " + at + "\nadvance 1");
            return;
        }
        ADD_FAILURE() << "no button " << index;
    }
    std::vector<std::string> ran;
};

TEST_F(YJIAlertTest, AnAlertRunsTheActionOfTheButtonChosenOnceAndThenLetsGo) {
    struct Case {
        const char* name;
        bool cancelTitle;
        bool cancelAction;
        std::function<void(YJIAlert*)> end;
        std::vector<std::string> expected;
    };
    // With a cancel title the buttons are 0 Cancel, 1 First, 2 Second; without one, First moves to
    // 0. That is why cancelling and entering the background run "first" in the rows without a
    // cancel button.
    const Case cases[] = {
        {"tap on the second button", true, true, [this](YJIAlert* a) { tapButton(a->alertView(), 2); }, {"second"}},
        {"tap on the cancel button", true, true, [this](YJIAlert* a) { tapButton(a->alertView(), 0); }, {"cancel"}},
        {"cancelled, with a cancel action", true, true, [](YJIAlert* a) { a->cancelAnimated(false); }, {"cancel"}},
        {"cancelled, without a cancel action", true, false, [](YJIAlert* a) { a->cancelAnimated(true); }, {}},
        {"cancelled, without a cancel button", false, false, [](YJIAlert* a) { a->cancelAnimated(false); }, {"first"}},
        {"in the background", false, false, [this](YJIAlert*) { run("launch\nbackground\nforeground"); }, {"first"}},
        {"dismissed in code", true, true, [](YJIAlert* a) { a->dismissWithClickedButtonIndex_animated(1, false); },
         {"first"}},
    };
    for (const auto& c : cases) {
        ran.clear();
        Ref<YJIAlert> alert = make<YJIAlert>(NS("Title"), NS("Message"), c.cancelTitle ? NS("Cancel") : nullptr,
                                             c.cancelAction ? note("cancel") : nullptr);
        alert->addButtonWithTitle_action(NS("First"), note("first"));
        alert->addButtonWithTitle_action(NS("Second"), note("second"));
        alert->show();
        // A plain pointer adds no reference, so once the test drops its own, the count of 1 below
        // can be the alert's reference to itself and nothing else.
        YJIAlert* shown = alert.get();
        alert = nullptr;
        EXPECT_EQ(shown->retainCount(), 1) << c.name << ": kept alive by itself while shown";
        // Held again before the alert ends; otherwise finishing would destroy it and the checks
        // below would read freed memory.
        Ref<YJIAlert> watch = shown;
        c.end(watch.get());
        host.advance(1);
        EXPECT_EQ(ran, c.expected) << c.name;
        EXPECT_EQ(watch->alertView(), nullptr) << c.name;
        // The one reference left is the test's own, so the alert has given up the one it held
        // since show.
        EXPECT_EQ(watch->retainCount(), 1) << c.name << ": let go of itself";
        // A second cancel finds no alert view and must leave the list as it was.
        watch->cancelAnimated(false);
        EXPECT_EQ(ran, c.expected) << c.name << ": nothing runs twice";
    }
}

TEST_F(YJIAlertTest, AnAlertNotShowingOrToldNotToIsLeftAloneInTheBackground) {
    // Never shown, so entering the background must neither run its action nor take its alert view
    // away.
    Ref<YJIAlert> hidden = make<YJIAlert>(NS("Hidden"), nullptr, NS("Cancel"), note("hidden"));
    run("launch\nbackground\nforeground");
    EXPECT_TRUE(ran.empty());
    EXPECT_NE(hidden->alertView(), nullptr);
    EXPECT_TRUE(hidden->shouldCancelWhenApplicationEntersBackground());
    hidden->setShouldCancelWhenApplicationEntersBackground(false);
    EXPECT_FALSE(hidden->shouldCancelWhenApplicationEntersBackground());
}

TEST_F(YJIAlertTest, ACancelActionNeedsACancelButton) {
    // The constructor refuses an action for which there would be no button; the check comes before
    // any alert view is made.
    EXPECT_EQ(raisedExceptionName([&] { (void)make<YJIAlert>(NS("Title"), nullptr, nullptr, note("cancel")); }),
              "NSInvalidArgumentException");
    Ref<YJIAlert> alert = make<YJIAlert>(NS("Title"), nullptr, NS("Cancel"), nullptr);
    EXPECT_EQ(raisedExceptionName([&] { alert->addButtonWithTitle_action(NS("Go"), nullptr); }), "NSInvalidArgumentException");
}

class YJIActionSheetTest : public YJIAlertTest {
protected:
    // The application object serves as the observer's identity, under which the destructor removes
    // it; the block itself just records the sheet.
    YJIActionSheetTest() {
        NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
            application.get(), [this](NSNotification* n) { dismissed.push_back(cast<YJIActionSheet>(n->object())); },
            YJIActionSheetDidDismissNotification, nullptr);
    }
    // The block captures this fixture, so it is removed before the list it writes to is destroyed.
    // The application belongs to the base fixture and still exists here.
    ~YJIActionSheetTest() override { NSNotificationCenter::defaultCenter()->removeObserver(application.get()); }

    // Delete (destructive), Share, Cancel.
    Ref<YJIActionSheet> makeSheet() {
        Ref<YJIActionSheet> sheet = make<YJIActionSheet>(NS("sheet"));
        sheet->setDestructiveButtonTitle_andAction(NS("Delete"), note("delete"));
        sheet->addButtonWithTitle_forAction(NS("Share"), note("share"));
        sheet->setCancelButtonTitle_andAction(NS("Cancel"), note("cancel"));
        return sheet;
    }
    // Plain pointers are enough: they are compared while the test still holds the sheet.
    std::vector<YJIActionSheet*> dismissed;
};

TEST_F(YJIActionSheetTest, ADismissalRunsItsButtonsActionExceptCancelAndIsAlwaysAnnounced) {
    const struct {
        const char* name;
        NSInteger index;
        bool tap;
        std::vector<std::string> expected;
    } cases[] = {
        {"destructive, tapped", 0, true, {"delete"}}, {"share, tapped", 1, true, {"share"}},
        {"cancel, tapped", 2, true, {}},              {"share, in code", 1, false, {"share"}},
        {"no button", -1, false, {}},
    };
    // Rows 0 to 2 are the order in which makeSheet adds the buttons; -1 stands for a dismissal
    // without a button, which runs nothing but is still announced.
    for (const auto& c : cases) {
        ran.clear();
        dismissed.clear();
        Ref<YJIActionSheet> sheet = makeSheet();
        EXPECT_EQ(sheet->identifier()->isEqualToString(NS("sheet")), true);
        EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
        EXPECT_EQ(sheet->cancelButtonIndex(), 2);
        sheet->showInView(window.get());
        if (c.tap)
            tapButton(sheet.get(), c.index);
        else
            sheet->dismissWithClickedButtonIndex_animated(c.index, false);
        EXPECT_EQ(ran, c.expected) << c.name;
        // Checked before the second dismissal below, which posts the notification again.
        EXPECT_EQ(dismissed, std::vector<YJIActionSheet*>{sheet.get()}) << c.name;
        // Index 1 is Share, which would add "share" to the list if the first dismissal had left
        // the actions in place.
        sheet->dismissWithClickedButtonIndex_animated(1, false);
        EXPECT_EQ(ran, c.expected) << c.name << ": a later dismissal runs nothing";
    }
}

TEST(YJIActionSheetDeathTest, ASheetTakesNoDelegate) {
    Ref<YJIActionSheet> sheet = make<YJIActionSheet>(NS("sheet"));
    // Null is accepted, since it asks for no delegate.
    sheet->setDelegate(nullptr);
    struct Listener : UIActionSheetDelegate {} listener;
    // The lambda is noexcept, so an exception leaving setDelegate ends the process too, and the
    // death test sees a death whether the call throws or aborts. The pattern asks for the method
    // and then the class in the message.
    EXPECT_DEATH([&]() noexcept { sheet->setDelegate(&listener); }(), "setDelegate:.*YJIActionSheet");
}

}  // namespace
}  // namespace vorn_test
