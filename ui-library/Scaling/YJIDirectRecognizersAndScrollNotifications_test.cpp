/*
 * Drives the direct recognizers with scripted touches, and the ancestor scroll notifications with
 * direct posts and a scripted flick, then checks what was counted or heard. The recognizer tests
 * share a fixture whose view has a subview and an overlapping sibling, so the touch point alone
 * decides which view the hit test answers. The scroll tests put a listening view, which writes
 * down the announcements in order, inside scroll views whose events are posted by hand or by a
 * delegate.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui-library/Scaling/YJIDirectGestureRecognizers.h"
#include "ui-library/Scaling/YJIScrollNotifications.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"

namespace {

// Counts the recognizer's actions.
class TapCounter : public NSObject {
    VORN_DECLARE_CLASS(TapCounter)
public:
    // Counts the ended state alone, so a long press, which sends its action on beginning as well
    // as on ending, still adds one.
    void tapped(UIGestureRecognizer* recognizer) {
        if (recognizer->state() == UIGestureRecognizerStateEnded)
            ++count;
    }
    int count = 0;
};
VORN_DEFINE_CLASS(TapCounter, NSObject)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool tapCounterRegistered =
    registerMethod<&TapCounter::tapped>(TapCounter::classObject(), "tapped:");
VORN_LOAD_TIME_REGISTRATION_END

class DirectRecognizers : public vorn_test::ToolkitFixture {
protected:
    // In window points the view covers 100 to 300 both ways, its subview 100 to 150 both ways, and
    // the sibling x from 250 to 300 over the view's whole height. So (200, 200) hits the view
    // itself, (110, 110) the subview and (270, 200) the sibling.
    DirectRecognizers() {
        // The view at (100, 100) with a subview in its corner and a sibling laid over its right.
        view = make<UIView>(CGRectMake(100, 100, 200, 200));
        window->addSubview(view.get());
        view->addSubview(make<UIView>(CGRectMake(0, 0, 50, 50)).get());
        Ref<UIView> over = make<UIView>(CGRectMake(250, 100, 50, 200));
        window->addSubview(over.get());
        tap = make<YJIDirectTapGestureRecognizer>(counter.get(), "tapped:");
        view->addGestureRecognizer(tap.get());
    }
    Ref<UIView> view;
    // Created by its initializer before the constructor body runs, because the body already passes
    // it to the tap as the target.
    Ref<TapCounter> counter = make<TapCounter>();
    Ref<YJIDirectTapGestureRecognizer> tap;
};

TEST_F(DirectRecognizers, TapsCountOnlyOnTheViewItself) {
    const struct {
        const char* what;
        const char* script;
        int taps;
    } cases[] = {
        {"on the view", "touch 1 began 200 200\nadvance 0.05\ntouch 1 ended 200 200\nadvance 0.5\n", 1},
        {"on its subview", "touch 1 began 110 110\nadvance 0.05\ntouch 1 ended 110 110\nadvance 0.5\n", 0},
        {"on a view laid over it", "touch 1 began 270 200\nadvance 0.05\ntouch 1 ended 270 200\nadvance 0.5\n", 0},
        {"two fingers, one elsewhere",
         "touch 1 began 200 200\ntouch 2 began 270 220\nadvance 0.05\ntouch 1 ended 200 200\ntouch 2 ended 270 220\n"
         "advance 0.5\n",
         0},
    };
    for (const auto& c : cases) {
        counter->count = 0;
        // The case's text decides the finger count: only one containing "two" asks for two
        // touches, so rewording a case can change what it tests.
        tap->numberOfTouchesRequired = std::string(c.what).find("two") == std::string::npos ? 1 : 2;
        run(c.script);
        EXPECT_EQ(counter->count, c.taps) << c.what;
    }
}

TEST_F(DirectRecognizers, FirstTapLocationWaitsForATouchAwayFromTheOrigin) {
    Ref<UIView> plain = make<UIView>(CGRectMake(400, 400, 100, 100));
    window->addSubview(plain.get());
    Ref<YJIDirectTapGestureRecognizer> twoFingers = make<YJIDirectTapGestureRecognizer>(counter.get(), "tapped:");
    twoFingers->numberOfTouchesRequired = 2;
    plain->addGestureRecognizer(twoFingers.get());
    // (0, 0) stands for "not yet": a first touch exactly at the view's origin leaves it to the next.
    run("touch 1 began 400 400\n");
    EXPECT_TRUE(CGPointEqualToPoint(twoFingers->firstTapLocation(), CGPointZero));
    // The window point (480, 490) less the view's origin (400, 400) gives (80, 90).
    run("touch 2 began 480 490\n");
    EXPECT_TRUE(CGPointEqualToPoint(twoFingers->firstTapLocation(), CGPointMake(80, 90)));
    counter->count = 0;
    // Both fingers lift after a short touch, which completes the two-finger tap; the recognizer
    // then resets and its location goes back to (0, 0).
    run("advance 0.05\ntouch 1 ended 400 400\ntouch 2 ended 480 490\nadvance 0.5\n");
    EXPECT_EQ(counter->count, 1);
    EXPECT_TRUE(CGPointEqualToPoint(twoFingers->firstTapLocation(), CGPointZero)) << "reset";
}

TEST_F(DirectRecognizers, LongPressFailsOnAnotherView) {
    Ref<TapCounter> presses = make<TapCounter>();
    Ref<YJIDirectLongPressGestureRecognizer> press = make<YJIDirectLongPressGestureRecognizer>(presses.get(), "tapped:");
    // The fixture's tap comes off so that the long press is tested without another recognizer on
    // the view.
    view->removeGestureRecognizer(tap.get());
    view->addGestureRecognizer(press.get());
    run("touch 1 began 110 110\nadvance 1\ntouch 1 ended 110 110\nadvance 0.1\n");
    EXPECT_EQ(presses->count, 0) << "on the subview";
    // Held for one second, longer than UIKit's default of half a second for a long press; the
    // count goes up when the finger lifts.
    run("touch 1 began 200 200\nadvance 1\ntouch 1 ended 200 200\nadvance 0.1\n");
    EXPECT_EQ(presses->count, 1);
}

// A view that records what its enclosing scroll views announce.
class ListeningView : public UIView, public YJIScrollNotifierDelegate {
public:
    using UIView::UIView;
    // Ends the registration along with the view, so that no later post is addressed to a listener
    // that is gone.
    ~ListeningView() override { YJIUnregisterForAncestorScrollNotifications(this); }
    void ancestorScrollViewWillBeginScrolling() override { heard.push_back("will"); }
    void ancestorScrollViewDidEndScrolling() override { heard.push_back("did"); }
    std::vector<std::string> heard;
};

// A scroll view's delegate that posts as the scaling view controller does.
class PostingDelegate : public YJIScrollNotifier {
public:
    void scrollViewWillBeginDragging(UIScrollView* s) override { YJIPostScrollingWillBeginNotification(s); }
    // A drag that goes on decelerating is not over yet. Its end is left to
    // scrollViewDidEndDecelerating, so one drag posts one end and not two.
    void scrollViewDidEndDragging_willDecelerate(UIScrollView* s, bool decelerate) override {
        if (!decelerate)
            YJIPostScrollingDidEndNotification(s);
    }
    void scrollViewDidEndDecelerating(UIScrollView* s) override { YJIPostScrollingDidEndNotification(s); }
};

class ScrollNotifications : public vorn_test::ToolkitFixture {};

TEST_F(ScrollNotifications, AViewHearsEveryEnclosingScrollViewAndOnlyThem) {
    Ref<UIScrollView> outer = make<UIScrollView>(CGRectMake(0, 0, 400, 400));
    Ref<UIScrollView> inner = make<UIScrollView>(CGRectMake(0, 0, 300, 300));
    Ref<UIScrollView> elsewhere = make<UIScrollView>(CGRectMake(0, 0, 300, 300));
    Ref<ListeningView> listener = make<ListeningView>(CGRectMake(0, 0, 10, 10));
    outer->addSubview(inner.get());
    inner->addSubview(listener.get());
    ASSERT_TRUE(YJIRegisterForAncestorScrollNotifications(listener.get()));
    ASSERT_TRUE(YJIRegisterForAncestorScrollNotifications(listener.get())) << "again: no double registration";
    // The listener hears the outer will, the inner will and the inner did; the post from
    // elsewhere, which does not enclose it, adds nothing. Hearing two wills and not four also
    // shows that the second registration added no duplicates.
    YJIPostScrollingWillBeginNotification(outer.get());
    YJIPostScrollingWillBeginNotification(inner.get());
    YJIPostScrollingWillBeginNotification(elsewhere.get());
    YJIPostScrollingDidEndNotification(inner.get());
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"will", "will", "did"}));

    Ref<ListeningView> alone = make<ListeningView>(CGRectMake(0, 0, 10, 10));
    Ref<UIView> plain = make<UIView>(CGRectMake(0, 0, 100, 100));
    plain->addSubview(alone.get());
    // The only ancestor is a plain view, so there is no scroll view to listen to and the answer is
    // false.
    EXPECT_FALSE(YJIRegisterForAncestorScrollNotifications(alone.get()));
    YJIPostScrollingWillBeginNotification(outer.get());
    EXPECT_TRUE(alone->heard.empty());

    // Moved out of the scroll views, it registers again and hears nothing of them.
    plain->addSubview(listener.get());
    EXPECT_FALSE(YJIRegisterForAncestorScrollNotifications(listener.get()));
    // Emptied first, so that anything found below can only come from the post that follows the
    // move.
    listener->heard.clear();
    YJIPostScrollingWillBeginNotification(inner.get());
    EXPECT_TRUE(listener->heard.empty());
}

TEST_F(ScrollNotifications, AFlickAnnouncesItsEndOnceAfterDeceleration) {
    Ref<UIScrollView> scrollView = make<UIScrollView>(CGRectMake(0, 0, 300, 300));
    scrollView->setContentSize(CGSizeMake(300, 3000));
    PostingDelegate poster;
    scrollView->setDelegate(&poster);
    Ref<ListeningView> listener = make<ListeningView>(CGRectMake(0, 0, 300, 3000));
    scrollView->addSubview(listener.get());
    window->addSubview(scrollView.get());
    ASSERT_TRUE(YJIRegisterForAncestorScrollNotifications(listener.get()));
    // The finger covers 50 and then 80 points in steps of 16 ms and lifts while still moving, so
    // the scroll view decelerates. Content 3000 points high in a 300-point frame leaves it room to
    // do so.
    run("touch 1 began 150 250\nadvance 0.016\ntouch 1 moved 150 200\nadvance 0.016\ntouch 1 moved 150 120\n"
        "advance 0.016\ntouch 1 ended 150 100\n");
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"will"})) << "still decelerating";
    run("advance 5\n");
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"will", "did"}));
    // The window still holds the scroll view, while the poster is a local that ends with this
    // test, so the delegate is cleared first.
    scrollView->setDelegate(nullptr);
}

}  // namespace
