#pragma once
// A list of animation steps run one after another, each from where the one before ended. A
// number in the list sets the duration of the steps after it; a step of duration 0 runs at once
// without animation. While the steps animate the application takes no touches, and the sequence
// keeps itself alive until its last step has finished, so the caller keeps no reference. With
// view animations switched off every step runs at once, in order, and touches are not held.
//
// A step that throws ends the sequence there: the application takes touches again and the
// sequence lets go of itself before the exception goes on.
#include <functional>
#include <variant>
#include <vector>

#include "foundation/Base/TQObject.h"

class YJIAnimationSequence : public TQObject {
    VORN_DECLARE_CLASS(YJIAnimationSequence)
public:
    using Action = std::function<void()>;
    // An action, or the duration in seconds of the steps that follow.
    using Entry = std::variant<Action, double>;

    // The first entry must be an action.
    static void runWithDuration_actions(NSTimeInterval duration, std::vector<Entry> entries);

    YJIAnimationSequence(NSTimeInterval duration, std::vector<Entry> reversedSteps);

private:
    void run();
    void runNextStep();
    // The last step is done, or one threw: touches again, and the sequence may go.
    void finish();

    NSTimeInterval _duration;
    // Last entry first; entries are taken from _stepIndex - 1 downward.
    std::vector<Entry> _steps;
    NSUInteger _stepIndex;
    // Taken while the steps animate.
    Ref<YJIAnimationSequence> _keepAlive;
    bool _ignoringTouches = false;
};
