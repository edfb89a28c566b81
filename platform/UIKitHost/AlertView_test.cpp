// Alerts over everything: their buttons by index, the delegate's order for taps, code and the
// system, alerts over alerts, and alerts outliving their callers and delegates.
#include <gtest/gtest.h>

#include "platform/UIKit/AlertPresenter.h"
#include "platform/UIKit/UIAlertView.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKitHost/TestSupport/PopoverTrace.h"

namespace {

using vorn_test::Trace;

class RecordingAlertDelegate : public UIAlertViewDelegate {
public:
    explicit RecordingAlertDelegate(Trace* trace, bool answersCancel = false) : _trace(trace), _answersCancel(answersCancel) {}
    void alertView_clickedButtonAtIndex(UIAlertView* alert, NSInteger index) override {
        note(alert, "clicked " + std::to_string(index));
    }
    void alertViewCancel(UIAlertView* alert) override {
        if (_answersCancel)
            note(alert, "cancel");
        else
            UIAlertViewDelegate::alertViewCancel(alert);
    }
    void alertView_willDismissWithButtonIndex(UIAlertView* alert, NSInteger index) override {
        note(alert, "willDismiss " + std::to_string(index));
    }
    void alertView_didDismissWithButtonIndex(UIAlertView* alert, NSInteger index) override {
        note(alert, "didDismiss " + std::to_string(index) + (alert->isVisible() ? " while visible" : ""));
    }

private:
    void note(UIAlertView* alert, const std::string& what) { _trace->push_back(std::string(alert->title()->UTF8String()) + " " + what); }
    Trace* _trace;
    bool _answersCancel;
};

struct Alerts : vorn_test::PopoverFixture {
    Ref<UIAlertView> alert(const char* title, NSArray* others, UIAlertViewDelegate* delegate) {
        return make<UIAlertView>(NSString::stringWithUTF8String(title).get(), NS("Something happened."), delegate,
                                 NS("Cancel"), others);
    }
    void tapButton(UIAlertView* shown, NSInteger index) {
        run("advance 0\n");
        Ref<NSArray> subviews = shown->subviews();
        for (NSObject* object : *subviews)
            if (auto* button = cast<UIButton>(object); button && button->tag() == index) {
                const CGPoint at = centreInWindow(button);
                return tap(at.x, at.y);
            }
        ADD_FAILURE() << "no button " << index;
    }
    RecordingAlertDelegate delegate{&trace};
};

TEST_F(Alerts, ButtonsKeepTheirIndexesAndRangesAreChecked) {
    auto a = alert("A", NSArray::arrayWithObjects({NS("Save"), NS("Discard")}).get(), &delegate);
    EXPECT_EQ(a->numberOfButtons(), 3);
    EXPECT_EQ(a->cancelButtonIndex(), 0);
    EXPECT_EQ(a->firstOtherButtonIndex(), 1);
    EXPECT_EQ(a->addButtonWithTitle(NS("Later")), 3);
    EXPECT_TRUE(a->buttonTitleAtIndex(3)->isEqualToString(NS("Later")));
    EXPECT_THROW(a->buttonTitleAtIndex(4), NSException);
    EXPECT_THROW(a->buttonTitleAtIndex(-1), NSException);
    auto bare = make<UIAlertView>(NS("B"), nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(bare->cancelButtonIndex(), -1);
    EXPECT_EQ(bare->firstOtherButtonIndex(), -1);
    bare->addButtonWithTitle(NS("OK"));
    EXPECT_EQ(bare->firstOtherButtonIndex(), 0);
}

TEST_F(Alerts, ATapTellsClickedThenWillDismissThenDidDismissAfterTheFade) {
    const struct {
        const char* what;
        std::initializer_list<id> others;
        NSInteger tapped;
    } cases[] = {
        {"two buttons in a row, cancel", {NS("OK")}, 0},
        {"two buttons in a row, other", {NS("OK")}, 1},
        {"stacked, the last other", {NS("Save"), NS("Discard")}, 2},
        {"stacked, cancel at the bottom", {NS("Save"), NS("Discard")}, 0},
    };
    for (const auto& c : cases) {
        Ref<UIAlertView> shown = alert("A", NSArray::arrayWithObjects(c.others).get(), &delegate);
        shown->show();
        UIAlertView* kept = shown.get();
        shown = nullptr;
        EXPECT_TRUE(kept->isVisible()) << "it keeps itself alive: " << c.what;
        EXPECT_EQ(application->keyWindow(), vorn_uikit::AlertPresenter::shared().window());
        tapButton(kept, c.tapped);
        const std::string i = std::to_string(c.tapped);
        EXPECT_EQ(taken(), (Trace{"A clicked " + i, "A willDismiss " + i, "A didDismiss " + i})) << c.what;
        EXPECT_EQ(application->keyWindow(), window.get()) << c.what;
    }
}

TEST_F(Alerts, ASecondAlertCoversTheFirstWhichComesBackWhenItGoes) {
    Ref<UIAlertView> first = alert("First", NSArray::arrayWithObjects({NS("OK")}).get(), &delegate);
    Ref<UIAlertView> second = alert("Second", NSArray::arrayWithObjects({NS("OK")}).get(), &delegate);
    first->show();
    second->show();
    EXPECT_TRUE(first->isHidden());
    EXPECT_FALSE(second->isHidden());
    tapButton(second.get(), 1);
    EXPECT_FALSE(first->isHidden());
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(application->keyWindow(), vorn_uikit::AlertPresenter::shared().window()) << "the alerts' window stays";
    // Dismissing in code skips the click; dismissing again does nothing.
    first->dismissWithClickedButtonIndex_animated(1, false);
    first->dismissWithClickedButtonIndex_animated(1, false);
    EXPECT_EQ(taken(), (Trace{"Second clicked 1", "Second willDismiss 1", "Second didDismiss 1", "First willDismiss 1",
                              "First didDismiss 1"}));
    EXPECT_EQ(application->keyWindow(), window.get());
    EXPECT_EQ(application->windows()->count(), 1u) << "the alerts' window is put away";
}

TEST_F(Alerts, ADelegateThatWentAwayHearsNothingAndTheSystemCancelsShownAlerts) {
    {
        RecordingAlertDelegate shortLived(&trace);
        Ref<UIAlertView> orphan = alert("Orphan", NSArray::arrayWithObjects({NS("OK")}).get(), &shortLived);
        orphan->show();
    }
    Ref<NSArray> shownAlerts = vorn_uikit::AlertPresenter::shared().window()->subviews();
    UIAlertView* orphan = cast<UIAlertView>(shownAlerts->lastObject());
    ASSERT_NE(orphan, nullptr);
    tapButton(orphan, 1);
    EXPECT_EQ(taken(), Trace{});
    EXPECT_EQ(vorn_uikit::AlertPresenter::shared().window(), nullptr);

    RecordingAlertDelegate answering(&trace, true);
    Ref<UIAlertView> plain = alert("Plain", NSArray::arrayWithObjects({NS("OK")}).get(), &delegate);
    Ref<UIAlertView> answered = alert("Answered", NSArray::arrayWithObjects({NS("OK")}).get(), &answering);
    plain->show();
    answered->show();
    application->finishLaunchingWithOptions(nullptr);
    application->becomeActive();
    application->enterBackground();
    EXPECT_EQ(taken(), (Trace{"Answered cancel", "Answered willDismiss 0", "Answered didDismiss 0", "Plain clicked 0",
                              "Plain willDismiss 0", "Plain didDismiss 0"}));
    EXPECT_EQ(application->windows()->count(), 1u);
}

}  // namespace
