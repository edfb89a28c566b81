/*
 * Plays a list of actions in order by taking entries off the back of a reversed vector. The static
 * entry point checks the list, builds the object and starts it. runNextStep then starts one
 * animation and returns, and that animation's completion calls it again for the next entry. The
 * normal end and a throw both go through finish, which gives back what run took: the touch block
 * and the reference to itself.
 */
#include "ui-toolkit/Motion/YJIAnimationSequence.h"

#include "platform/Foundation/NSException.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIView.h"
#include "ui-toolkit/Extensions/YJIAnimationWrappers.h"

VORN_DEFINE_CLASS(YJIAnimationSequence, TQObject)

void YJIAnimationSequence::runWithDuration_actions(NSTimeInterval duration, std::vector<Entry> entries) {
    if (entries.empty() || !std::holds_alternative<Action>(entries.front()))
        NSException::raise(NSInvalidArgumentException, NS("An animation sequence begins with an action"));
    std::vector<Entry> reversed(entries.rbegin(), entries.rend());
    make<YJIAnimationSequence>(duration, std::move(reversed))->run();
}

YJIAnimationSequence::YJIAnimationSequence(NSTimeInterval duration, std::vector<Entry> reversedSteps)
    : _duration(duration), _steps(std::move(reversedSteps)), _stepIndex(NSUIntegerFromSize(_steps.size())) {}

void YJIAnimationSequence::run() {
    if (!UIView::areAnimationsEnabled()) {
        for (auto step = _steps.rbegin(); step != _steps.rend(); ++step) {
            if (const Action* action = std::get_if<Action>(&*step))
                (*action)();
        }
        return;
    }
    UIApplication::sharedApplication()->beginIgnoringInteractionEvents();
    _ignoringTouches = true;
    _keepAlive = this;
    runNextStep();
}

void YJIAnimationSequence::finish() {
    if (_ignoringTouches) {
        _ignoringTouches = false;
        UIApplication::sharedApplication()->endIgnoringInteractionEvents();
    }
    // Moving into a local empties the member first; the reference is dropped at the closing brace,
    // after the last use of a member.
    Ref<YJIAnimationSequence> last = std::move(_keepAlive);
}

void YJIAnimationSequence::runNextStep() {
    // finish drops _keepAlive while this method is still on the stack, so a second reference keeps
    // _steps and the action being run valid until it returns.
    Ref<YJIAnimationSequence> hold = this;
    try {
        while (_stepIndex > 0) {
            Entry& entry = _steps[--_stepIndex];
            if (const double* duration = std::get_if<double>(&entry)) {
                _duration = *duration;
                continue;
            }
            const Action& action = std::get<Action>(entry);
            // Steps without duration stay in this loop, with no completion to wait for.
            if (_duration == 0) {
                YJIWithoutAnimating(action);
                continue;
            }
            UIView::animateWithDuration_animations_completion(_duration, action,
                                                              [hold](bool) { hold->runNextStep(); });
            return;
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}
