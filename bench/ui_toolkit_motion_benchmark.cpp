// The toolkit's motion beside the platform's, in the same run: 10,000 touch events through the
// toolkit's drag recognizer against the platform's pan recognizer on the same events; and a
// 100-step animation sequence against 100 view animations chained by their completions, both
// played to the end on the same virtual clock.
#include <cmath>

#include "bench/PairedComparison.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIPanGestureRecognizer.h"
#include "platform/UIKit/UIScreen.h"
#include "platform/UIKit/UITouch.h"
#include "platform/UIKit/UIViewController.h"
#include "platform/UIKit/UIWindow.h"
#include "platform/UIKitHost/ApplicationHostBridge.h"
#include "platform/UIKitHost/HeadlessHost.h"
#include "ui-toolkit/Gestures/YJIDragGestureRecognizer.h"
#include "ui-toolkit/Motion/YJIAnimationSequence.h"

namespace {

constexpr int TouchEvents = 10000, Steps = 100;
constexpr NSTimeInterval StepDuration = 0.01;

// One finger coming down, wandering over the view and lifting, handed to the recognizer as
// the window hands it events.
double dragThrough(UIGestureRecognizer* recognizer, UIView* view) {
    Ref<UITouch> touch = make<UITouch>();
    touch->setView(view);
    touch->setWindow(view->window());
    return vorn_bench::secondsOf([&] {
        for (int i = 0; i < TouchEvents; ++i) {
            const UITouchPhase phase = i == 0 ? UITouchPhaseBegan : i == TouchEvents - 1 ? UITouchPhaseEnded : UITouchPhaseMoved;
            const CGPoint at = CGPointMake(300 + 200 * std::sin(i * 0.01), 400 + 200 * std::cos(i * 0.013));
            touch->setPhase_location_timestamp(phase, at, i * 0.008);
            Ref<NSSet> touches = NSSet::setWithObject(touch.get());
            recognizer->deliverTouches(phase == UITouchPhaseBegan ? touches.get() : nullptr,
                                       phase == UITouchPhaseMoved ? touches.get() : nullptr,
                                       phase == UITouchPhaseEnded ? touches.get() : nullptr, nullptr, nullptr);
            recognizer->finishEvent();
        }
    });
}

void DragRecognizer(benchmark::State& state) {
    Ref<UIWindow> window = make<UIWindow>(UIScreen::mainScreen()->bounds());
    Ref<UIView> view = make<UIView>(window->bounds());
    window->addSubview(view.get());
    Ref<YJIDragGestureRecognizer> drag = make<YJIDragGestureRecognizer>();
    Ref<UIPanGestureRecognizer> pan = make<UIPanGestureRecognizer>();
    view->addGestureRecognizer(drag.get());
    view->addGestureRecognizer(pan.get());
    vorn_bench::comparePaired(
        state, [&] { return dragThrough(drag.get(), view.get()); }, [&] { return dragThrough(pan.get(), view.get()); });
}

// Each run moves a box a step at a time and plays the clock until the last step is done.
struct AnimationStage {
    Ref<UIApplication> application = make<UIApplication>();
    ApplicationHostBridge bridge{application.get()};
    HeadlessHost host{&bridge, 1000};
    Ref<UIWindow> window = make<UIWindow>(UIScreen::mainScreen()->bounds());
    Ref<UIView> box = make<UIView>(CGRectMake(0, 0, 40, 40));
    AnimationStage() {
        UIApplication::setSharedApplication(application.get());
        window->makeKeyAndVisible();
        window->addSubview(box.get());
    }
    ~AnimationStage() { UIApplication::setSharedApplication(nullptr); }
    void moveTo(int step) { box->setFrame(CGRectMake(step * 5, step * 3, 40, 40)); }
    void playToTheEnd() { host.advance(Steps * (1.0 / 60 + StepDuration) + 0.5); }
};

void chainAnimations(AnimationStage& stage, int step) {
    if (step == Steps)
        return;
    UIView::animateWithDuration_animations_completion(
        StepDuration, [&stage, step] { stage.moveTo(step); },
        [&stage, step](bool) { chainAnimations(stage, step + 1); });
}

void AnimationSequence(benchmark::State& state) {
    AnimationStage stage;
    vorn_bench::comparePaired(
        state,
        [&] {
            return vorn_bench::secondsOf([&] {
                std::vector<YJIAnimationSequence::Entry> entries;
                for (int step = 0; step < Steps; ++step)
                    entries.emplace_back(YJIAnimationSequence::Action([&stage, step] { stage.moveTo(step); }));
                YJIAnimationSequence::runWithDuration_actions(StepDuration, std::move(entries));
                stage.playToTheEnd();
            });
        },
        [&] {
            return vorn_bench::secondsOf([&] {
                chainAnimations(stage, 0);
                stage.playToTheEnd();
            });
        });
    // Both chains must have run to their last step, the sequence letting touches through again.
    if (stage.application->isIgnoringInteractionEvents() || stage.box->frame().origin.x != (Steps - 1) * 5)
        state.SkipWithError("the animations did not run to the end");
}

BENCHMARK(DragRecognizer)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(AnimationSequence)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    return vorn_bench::runWithRatios(argc, argv, {
        {"10,000 touch events through the drag recognizer", "DragRecognizer", "", "the platform's pan recognizer", 1.5},
        {"a 100-step animation sequence", "AnimationSequence", "", "100 chained view animations", 1.2},
    });
}
