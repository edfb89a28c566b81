/*
 * Plays scripted touches into a window with one view and checks which recognizers acted and what
 * the view heard of the touches. The action target and the view write into the same list, so the
 * order between an action and a touch call is checked too. A recognizer's line is its name and the
 * number of its state: 1 began, 2 changed, 3 ended, which for a tap means recognized. Scripts move
 * time on with "advance", and the waits of taps and long presses are measured by it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "platform/Foundation/NSTimer.h"
#include "platform/UIKit/UIKit.h"
#include "platform/UIKit/UILongPressGestureRecognizer.h"
#include "platform/UIKit/UIPanGestureRecognizer.h"
#include "platform/UIKit/UIPinchGestureRecognizer.h"
#include "platform/UIKit/UITapGestureRecognizer.h"
#include "platform/UIKitHost/ApplicationHostBridge.h"
#include "platform/UIKitHost/HeadlessHost.h"

// Records each action it receives as the recognizer's name and state, with a detail for some.
class TestGestureTarget : public NSObject {
    VORN_DECLARE_CLASS(TestGestureTarget)
public:
    std::vector<std::string> trace;
    // Filled by the fixture's add; a recognizer missing here would be traced with an empty name.
    std::map<const UIGestureRecognizer*, std::string> names;
    UIView* view = nullptr;

    // A pan adds its translation in whole points, as in "pan 2 10,-20", and a pinch its scale in
    // percent, as in "pinch 1 150%". The scale is rounded because a value a hair under 1.5 would
    // be cut to 149.
    void handle(UIGestureRecognizer* recognizer) {
        std::string line = names[recognizer] + " " + std::to_string(recognizer->state());
        if (auto* pan = cast<UIPanGestureRecognizer>(recognizer)) {
            const CGPoint t = pan->translationInView(view);
            line += " " + std::to_string(int(t.x)) + "," + std::to_string(int(t.y));
        }
        if (auto* pinch = cast<UIPinchGestureRecognizer>(recognizer))
            line += " " + std::to_string(int(std::lround(pinch->scale() * 100))) + "%";
        trace.push_back(line);
    }
};

VORN_DEFINE_CLASS(TestGestureTarget, NSObject)

namespace {

// Runs once during static initialization, so the method is known by the name "handle:" before a
// test makes a recognizer with it.
bool gestureMethodsRegistered = [] {
    registerMethod<&TestGestureTarget::handle>(TestGestureTarget::classObject(), "handle:");
    return true;
}();

// The overrides do not call the base class, so a touch is noted here and goes no further. The
// trace pointer must be set before the first touch, which SetUp does.
class TouchNoteView : public UIView {
public:
    using UIView::UIView;
    std::vector<std::string>* trace = nullptr;
    void touchesBegan_withEvent(NSSet*, UIEvent*) override { trace->push_back("view began"); }
    // Off by default, so a trace without "view moved" says nothing about moves unless the test
    // turned this on.
    bool noteMoves = false;
    void touchesMoved_withEvent(NSSet*, UIEvent*) override {
        if (noteMoves)
            trace->push_back("view moved");
    }
    void touchesEnded_withEvent(NSSet*, UIEvent*) override { trace->push_back("view ended"); }
    void touchesCancelled_withEvent(NSSet*, UIEvent*) override { trace->push_back("view cancelled"); }
};

// With its defaults it lets a gesture begin and refuses only recognizing together with another; a
// test flips the field it is about.
struct Refusing : NSObject, UIGestureRecognizerDelegate {
    bool begin = true;
    bool together = false;
    bool gestureRecognizerShouldBegin(UIGestureRecognizer*) override { return begin; }
    bool gestureRecognizer_shouldRecognizeSimultaneouslyWithGestureRecognizer(UIGestureRecognizer*,
                                                                             UIGestureRecognizer*) override {
        return together;
    }
};

struct Gestures : testing::Test {
    void SetUp() override {
        ASSERT_TRUE(gestureMethodsRegistered);
        UIApplication::setSharedApplication(application.get());
        window->makeKeyAndVisible();
        window->addSubview(view.get());
        view->trace = &target->trace;
        target->view = window.get();
    }
    // The application belongs to the fixture, so it must not stay the shared one once the test is
    // over.
    void TearDown() override { UIApplication::setSharedApplication(nullptr); }

    // All recognizers share one target and one action; the name stored under the recognizer's
    // address tells them apart in the trace. They are attached in the order of the calls.
    template <class R>
    Ref<R> add(const std::string& name) {
        auto recognizer = make<R>(target.get(), "handle:");
        target->names[recognizer.get()] = name;
        view->addGestureRecognizer(recognizer.get());
        return recognizer;
    }
    void run(const char* script) {
        Ref<NSError> error;
        ASSERT_TRUE(host.runScript_baseFolder_error(NSString::stringWithUTF8String(script).get(), NS("/"), &error));
    }
    std::vector<std::string>& trace() { return target->trace; }

    // The order of these members matters: the bridge is built on the application and the host on
    // the bridge, and destruction in reverse order takes each away before what it points to.
    Ref<UIApplication> application = make<UIApplication>();
    ApplicationHostBridge bridge{application.get()};
    HeadlessHost host{&bridge, 1000};
    Ref<TestGestureTarget> target = make<TestGestureTarget>();
    Ref<UIWindow> window = make<UIWindow>(UIScreen::mainScreen()->bounds());
    // The view sits at the window's origin, so a scripted point has the same coordinates in both.
    Ref<TouchNoteView> view = make<TouchNoteView>(CGRectMake(0, 0, 400, 400));
};

TEST_F(Gestures, ASingleTapWaitsForTheDoubleTapToFail) {
    auto single = add<UITapGestureRecognizer>("single");
    auto twice = add<UITapGestureRecognizer>("double");
    twice->numberOfTapsRequired = 2;
    single->requireGestureRecognizerToFail(twice.get());

    run("touch 1 began 50 50\ntouch 1 ended 52 50\n");
    // The single tap is complete but holds its action back, as a second tap could still follow.
    EXPECT_EQ(trace(), (std::vector<std::string>{"view began", "view ended"}));
    run("advance 0.4\n");
    EXPECT_EQ(trace().back(), "single 3") << "recognized once the double tap gave up";
    EXPECT_EQ(single->state(), UIGestureRecognizerStatePossible) << "and reset";

    trace().clear();
    run("touch 1 began 50 50\ntouch 1 ended 50 50\nadvance 0.1\ntouch 1 began 51 50\ntouch 1 ended 51 50\nadvance 1\n");
    // The second tap comes 0.1 s after the first, so the double tap wins and the single one never
    // acts. The view's second touch is cancelled before the action is sent.
    EXPECT_EQ(trace(), (std::vector<std::string>{"view began", "view ended", "view began", "view cancelled", "double 3"}));

    // A tap that moves too far is no tap.
    trace().clear();
    // The finger travels 30 points. No recognizer takes the touch, so the view keeps it to the
    // end.
    run("touch 1 began 50 50\ntouch 1 moved 80 50\ntouch 1 ended 80 50\nadvance 1\n");
    EXPECT_EQ(trace(), (std::vector<std::string>{"view began", "view ended"}));
}

TEST_F(Gestures, TapsOfDifferentCountsDoNotFailEachOther) {
    auto single = add<UITapGestureRecognizer>("single");
    auto twice = add<UITapGestureRecognizer>("double");
    twice->numberOfTapsRequired = 2;
    auto thrice = add<UITapGestureRecognizer>("triple");
    thrice->numberOfTapsRequired = 3;
    twice->requireGestureRecognizerToFail(thrice.get());
    auto alsoSingle = add<UITapGestureRecognizer>("other single");

    run("touch 1 began 50 50\ntouch 1 ended 50 50\nadvance 0.1\ntouch 1 began 51 50\ntouch 1 ended 51 50\nadvance 1\n");
    std::vector<std::string> actions;
    // Keeps the recognizers' lines: rfind from position 0 finds "view" only at the start of a
    // line.
    for (const std::string& line : trace())
        if (line.rfind("view", 0) != 0)
            actions.push_back(line);
    // A tap of the same count still fails the other.
    EXPECT_EQ(actions, (std::vector<std::string>{"single 3", "single 3", "double 3"}));
}

TEST_F(Gestures, ALongPressBeginsAfterItsTimeFollowsTheFingerAndEnds) {
    auto press = add<UILongPressGestureRecognizer>("press");
    auto tap = add<UITapGestureRecognizer>("tap");
    bool defaultModeTimerFired = false;
    // Due after 0.1 s, but scheduled in the default mode, which does not run while a touch is
    // tracked. The 0.6 s of the first press therefore leave it unfired; the last 0.05 s of the
    // second script pass with no finger down and give it its chance.
    Ref<NSTimer> timer =
        NSTimer::scheduledTimerWithTimeInterval_repeats_block(0.1, false, [&](NSTimer*) { defaultModeTimerFired = true; });
    run("touch 1 began 100 100\nadvance 0.6\ntouch 1 moved 150 100\ntouch 1 ended 150 100\n");
    // State 1 comes from the passing of time alone, 2 from the move and 3 from the lift. The
    // 50-point move does no harm because the press has already begun.
    EXPECT_EQ(trace(), (std::vector<std::string>{"view began", "view cancelled", "press 1", "press 2", "press 3"}));
    EXPECT_FALSE(defaultModeTimerFired) << "while the finger was down";
    EXPECT_EQ(tap->state(), UIGestureRecognizerStatePossible);

    // Moving before the time is up fails it; the tap fails on the move too.
    trace().clear();
    // The 30 points are travelled after 0.2 s, before the press has begun, and the further 0.6 s
    // of holding do not revive it.
    run("touch 1 began 100 100\nadvance 0.2\ntouch 1 moved 130 100\nadvance 0.6\ntouch 1 ended 130 100\nadvance 0.05\n");
    EXPECT_EQ(trace(), (std::vector<std::string>{"view began", "view ended"}));
    EXPECT_TRUE(defaultModeTimerFired);
}

TEST_F(Gestures, APanReportsItsTranslationOnceItHasMovedPastItsHysteresis) {
    add<UIPanGestureRecognizer>("pan");
    run("touch 1 began 100 100\ntouch 1 moved 105 100\ntouch 1 moved 130 110\ntouch 1 moved 140 90\n"
        "touch 1 ended 140 90\n");
    // The first 5 points are too few to begin. The pan begins at 130, 110 and counts from there,
    // not from the press, so it starts with 0,0 and the move to 140, 90 gives 10,-20.
    EXPECT_EQ(trace(), (std::vector<std::string>{"view began", "view cancelled", "pan 1 0,0", "pan 2 10,-20",
                                                 "pan 3 10,-20"}));
}

// A busy program reads moves that came a frame apart one right after the other: the velocity
// then spans the moves back to one read at least a moment earlier, and is the fingers' speed
// rather than a multiple of it.
TEST_F(Gestures, APansVelocityIsTheFingersSpeedEvenWhenItsMovesAreReadInABurst) {
    const struct {
        const char* what;
        const char* moves;
        // In points per second, written as distance over time. In the second case 280 - 100 = 180
        // points take 0.2 + 0.001 + 0.001 s, about 891; the last move alone would give 60 / 0.001
        // = 60000.
        double speed;
    } cases[] = {
        {"moves a frame apart: the last move", "advance 0.02\ntouch 1 moved 100 130\nadvance 0.02\ntouch 1 moved 100 170\n",
         40 / 0.02},
        {"moves read in a burst after a wait: back to the press",
         "advance 0.2\ntouch 1 moved 100 160\nadvance 0.001\ntouch 1 moved 100 220\nadvance 0.001\ntouch 1 moved 100 280\n",
         180 / 0.202},
        {"a burst after steady moves: back to the move read a moment before it",
         "advance 0.02\ntouch 1 moved 100 120\nadvance 0.02\ntouch 1 moved 100 140\nadvance 0.001\ntouch 1 moved 100 160\n",
         40 / 0.021},
    };
    auto pan = add<UIPanGestureRecognizer>("pan");
    for (const auto& c : cases) {
        run((std::string("touch 1 began 100 100\n") + c.moves).c_str());
        // Read while the finger is still down. The moves are purely vertical, so the horizontal
        // speed must be exactly 0.
        EXPECT_NEAR(pan->velocityInView(nullptr).y, c.speed, 1) << c.what;
        EXPECT_EQ(pan->velocityInView(nullptr).x, 0) << c.what;
        // Ends this gesture so that the next case starts with a new press.
        run("touch 1 ended 100 100\nadvance 0.1\n");
    }
}

TEST_F(Gestures, APinchAndAPanRecognizeTogetherOnlyWhenTheDelegateAllows) {
    auto pinch = add<UIPinchGestureRecognizer>("pinch");
    auto pan = add<UIPanGestureRecognizer>("pan");
    auto delegate = make<Refusing>();
    pan->delegate = delegate.get();
    // The fingers start 100 points apart with their centroid at x 150. The first move makes it 150
    // apart, a scale of 1.5, with the centroid at 125; the second makes it 200 apart, a scale of
    // 2, with the centroid back at 150.
    const char* spread = "touch 1 began 100 100\ntouch 2 began 200 100\ntouch 1 moved 50 100\ntouch 2 moved 250 100\n"
                         "touch 1 ended 50 100\ntouch 2 ended 250 100\n";
    run(spread);
    // The first move both spreads the fingers and moves their centroid: the pinch, first to see
    // it, recognizes and the pan fails.
    EXPECT_EQ(trace(), (std::vector<std::string>{"view began", "view began", "view cancelled", "view cancelled",
                                                 "pinch 1 150%", "pinch 2 200%", "pinch 3 200%"}));
    trace().clear();
    // The pan alone has a delegate, and its consent is enough for both to recognize.
    delegate->together = true;
    run(spread);
    // The pan counts from the centroid where it was recognized, 125, so the return to 150 reads as
    // 25,0 although the fingers' centroid ends where it started.
    EXPECT_EQ(trace(), (std::vector<std::string>{"view began", "view began", "view cancelled", "view cancelled",
                                                 "pinch 1 150%", "pan 1 0,0", "pinch 2 200%", "pan 2 25,0",
                                                 "pinch 3 200%", "pan 3 25,0"}));
    EXPECT_EQ(pinch->state(), UIGestureRecognizerStatePossible);
}

TEST_F(Gestures, ARecognizerTheDelegateStopsFailsAndLeavesTheTouchesToTheView) {
    auto tap = add<UITapGestureRecognizer>("tap");
    auto delegate = make<Refusing>();
    delegate->begin = false;
    tap->delegate = delegate.get();
    run("touch 1 began 10 10\ntouch 1 ended 10 10\n");
    EXPECT_EQ(trace(), (std::vector<std::string>{"view began", "view ended"}));
    EXPECT_EQ(tap->state(), UIGestureRecognizerStatePossible);

    // A disabled recognizer does not see touches; one that takes nothing from the view still acts.
    tap->delegate = nullptr;
    // Switched off for one whole touch and on again before the next, so the change never falls in
    // the middle of a touch.
    tap->setEnabled(false);
    run("touch 1 began 10 10\ntouch 1 ended 10 10\n");
    tap->setEnabled(true);
    tap->cancelsTouchesInView = false;
    run("touch 1 began 10 10\ntouch 1 ended 10 10\n");
    // One list for the three touches: refused, disabled, and recognized without cancelling. In the
    // last the action comes before the view's end, which is an end and not a cancellation.
    EXPECT_EQ(trace(), (std::vector<std::string>{"view began", "view ended", "view began", "view ended", "view began",
                                                 "tap 3", "view ended"}));
}

TEST_F(Gestures, ADelayingRecognizerHoldsTheViewsTouchesBackUntilItFails) {
    auto pan = add<UIPanGestureRecognizer>("pan");
    pan->delaysTouchesBegan = true;
    // Recognized: the view never hears of the touch.
    run("touch 1 began 100 100\ntouch 1 moved 130 100\ntouch 1 ended 130 100\n");
    // The finger lifts where the pan was recognized, so there is no state 2 and the translation is
    // still 0,0.
    EXPECT_EQ(trace(), (std::vector<std::string>{"pan 1 0,0", "pan 3 0,0"}));

    // Failed when its delegate stops it: the beginning arrives with that event, ahead of the move.
    trace().clear();
    // Moves must be noted here, as the point is that the held-back beginning reaches the view
    // before them.
    view->noteMoves = true;
    auto delegate = make<Refusing>();
    delegate->begin = false;
    pan->delegate = delegate.get();
    run("touch 1 began 100 100\ntouch 1 moved 130 100\ntouch 1 moved 140 100\ntouch 1 ended 140 100\n");
    EXPECT_EQ(trace(), (std::vector<std::string>{"view began", "view moved", "view moved", "view ended"}));
    // From here the pan is free to begin again, so in the next touch only the short distance keeps
    // it undecided.
    pan->delegate = nullptr;

    // Still undecided when the finger lifts: the view gets the whole touch then.
    trace().clear();
    run("touch 1 began 100 100\ntouch 1 moved 102 100\ntouch 1 ended 102 100\n");
    // The view still notes moves, so this also shows that the 2-point move is not passed on: it
    // hears of the beginning and the end.
    EXPECT_EQ(trace(), (std::vector<std::string>{"view began", "view ended"}));
}

}  // namespace
