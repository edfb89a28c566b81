// Animation blocks of views, run on the layer animation engine.
#include <algorithm>
#include <cmath>

#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/QuartzCore/CATransaction.h"
#include "platform/UIKit/UIView.h"
#include "platform/UIKit/UIViewAnimationState.h"

namespace vorn_uikit {

// Any curve without a case of its own falls to ease-in-ease-out, so every number gives a usable
// name, including whatever the four curve bits of an options word hold.
NSString* timingFunctionName(NSInteger curve) {
    switch (curve) {
    case UIViewAnimationCurveEaseIn: return kCAMediaTimingFunctionEaseIn;
    case UIViewAnimationCurveEaseOut: return kCAMediaTimingFunctionEaseOut;
    case UIViewAnimationCurveLinear: return kCAMediaTimingFunctionLinear;
    default: return kCAMediaTimingFunctionEaseInEaseOut;
    }
}

namespace {

// Sends a block's selector with as many of (name, finished, context) as it takes.
void sendBlockSelector(NSObject* delegate, const std::string& selector, NSString* name, const bool* finished,
                       void* context) {
    // A delegate that doesn't answer to the selector is passed over silently, so each of a block's
    // selectors is optional.
    if (!delegate || selector.empty() || !respondsToSelector(delegate, selector))
        return;
    // The colons of a selector count its arguments: "animationDidStop:finished:context:" takes
    // three, "ended" none.
    const auto arguments = std::count(selector.begin(), selector.end(), ':');
    const void* contextPointer = context;
    // A null pointer, not a false value, marks the start message. The difference matters at two
    // arguments: here they are name and context, further down name and finished.
    if (!finished) {
        // Will-start: (name, context).
        if (arguments == 0)
            sendMessageForAnyResult(delegate, selector);
        else if (arguments == 1)
            sendMessageForAnyResult(delegate, selector, name);
        else
            sendMessageForAnyResult(delegate, selector, name, contextPointer);
        return;
    }
    Ref<NSNumber> done = NSNumber::numberWithBool(*finished);
    if (arguments == 0)
        sendMessageForAnyResult(delegate, selector);
    else if (arguments == 1)
        sendMessageForAnyResult(delegate, selector, name);
    else if (arguments == 2)
        sendMessageForAnyResult(delegate, selector, name, done.get());
    else
        sendMessageForAnyResult(delegate, selector, name, done.get(), contextPointer);
}

// The delegate of a committed block's animations: tells the block's delegate when the first
// starts, and its delegate and completion when the last has stopped.
class ViewAnimationGroup : public NSObject, public CAAnimationDelegate {
public:
    // The count must equal the number of animations given this group as delegate, because each
    // stop takes one off and the block ends at zero.
    explicit ViewAnimationGroup(ViewAnimationSettings settings, size_t count)
        : _settings(std::move(settings)), _outstanding(count) {}

    void animationDidStart(CAAnimation*) override {
        // Every animation of the block reports its own start; only the first is passed on.
        if (_started)
            return;
        _started = true;
        sendBlockSelector(_settings.delegate.get(), _settings.willStartSelector, _settings.name.get(), nullptr,
                          _settings.context);
    }

    void animationDidStop_finished(CAAnimation*, bool finished) override {
        // One interrupted animation makes the whole block unfinished: stops of true, false, true
        // end as false.
        _finished = _finished && finished;
        // With two animations the first stop leaves 1 and returns, the second leaves 0 and goes
        // on. Testing for zero first keeps a surplus stop from wrapping the unsigned count and
        // from ending the block twice.
        if (_outstanding == 0 || --_outstanding > 0)
            return;
        // The callbacks may drop the last other reference to this group, and finish() reads
        // _settings by reference, so the group keeps itself alive until they return.
        Ref<ViewAnimationGroup> hold = this;
        finish(_settings, _finished);
    }

    // Static, so that commit() can also end a block for which no group was made. The delegate
    // hears of the end before the completion runs.
    static void finish(const ViewAnimationSettings& settings, bool finished) {
        sendBlockSelector(settings.delegate.get(), settings.didStopSelector, settings.name.get(), &finished,
                          settings.context);
        // Old-style blocks have no completion, and calling an empty std::function would throw.
        if (settings.completion)
            settings.completion(finished);
    }

private:
    ViewAnimationSettings _settings;
    size_t _outstanding;
    bool _started = false;
    bool _finished = true;
};

}  // namespace

// Each thread has its own stack of blocks and its own enabled flag, so a block opened on one
// thread records nothing changed on another.
ViewAnimationState& ViewAnimationState::current() {
    thread_local ViewAnimationState state;
    return state;
}

void ViewAnimationState::begin(Ref<NSString> name, void* context) {
    auto block = std::make_unique<Block>();
    if (!_blocks.empty()) {
        // A nested block starts from the settings of the one around it, but reports alone.
        const ViewAnimationSettings& outer = _blocks.back()->settings;
        // Only these four settings carry over. Repeat count and autoreverse start from their
        // defaults, and so do the delegate, selectors and completion, or the outer block's end
        // would be told once more for the inner one.
        block->settings.duration = outer.duration;
        block->settings.delay = outer.delay;
        block->settings.curve = outer.curve;
        block->settings.beginsFromCurrentState = outer.beginsFromCurrentState;
    }
    block->settings.name = std::move(name);
    block->settings.context = context;
    // Blocks are allocated singly, so their addresses hold when the vector grows. change() relies
    // on this: it keeps a reference to its block while running code that may begin another.
    _blocks.push_back(std::move(block));
}

// The pointer is good only until its block is committed, which destroys the settings.
ViewAnimationSettings* ViewAnimationState::openBlock() {
    return _blocks.empty() ? nullptr : &_blocks.back()->settings;
}

void ViewAnimationState::change(CALayer* layer, NSString* key, const std::function<void()>& change) {
    // The change itself is made in every case; only the recording is skipped. A block filled while
    // animations are off therefore reaches commit() empty.
    if (_blocks.empty() || !_enabled) {
        change();
        return;
    }
    Block& block = *_blocks.back();
    // The start value has to be read before the change overwrites it. Beginning from the current
    // state takes what shows instead of the model value: halfway through a linear fade from 0.5 to
    // 1 that is 0.75, not 1.
    id from = block.settings.beginsFromCurrentState ? layer->presentationLayer()->valueForKey(key)
                                                    : layer->valueForKey(key);
    change();
    id to = layer->valueForKey(key);
    // Values that are the same object, both null or equal make no animation, and so don't add to
    // the count the group waits for.
    if (from == to || (from && from->isEqual(to.get())))
        return;
    block.changes.push_back({layer, key, std::move(from), std::move(to)});
}

void ViewAnimationState::commit() {
    if (_blocks.empty())
        return;
    // The block leaves the stack first, so code run from here on finds the enclosing block open,
    // or none.
    std::unique_ptr<Block> block = std::move(_blocks.back());
    _blocks.pop_back();
    ViewAnimationSettings& settings = block->settings;
    // A duration of zero or less drops the recorded changes without loss, as change() has already
    // put the new values in the layer.
    if (block->changes.empty() || settings.duration <= 0) {
        // Nothing moves: the block still ends, in a later pass, as a finished one.
        NSRunLoop::currentRunLoop()->performBlock([settings] {
            // The lambda works on its own copy of the settings, because the block they belong to
            // is destroyed when commit() returns.
            sendBlockSelector(settings.delegate.get(), settings.willStartSelector, settings.name.get(), nullptr,
                              settings.context);
            ViewAnimationGroup::finish(settings, true);
        });
        return;
    }
    // One group serves all the animations of the block, one per recorded change, which lets the
    // last stop stand for the end of the block.
    auto group = make<ViewAnimationGroup>(settings, block->changes.size());
    // Worked out once, so that all the animations share one start: at media time 500 a delay of
    // 0.5 gives 500.5. Zero sets no explicit begin time.
    const NSTimeInterval begin = settings.delay > 0 ? CACurrentMediaTime() + settings.delay : 0;
    for (Change& change : block->changes) {
        auto animation = CABasicAnimation::animationWithKeyPath(change.key.get());
        animation->fromValue = change.from;
        animation->toValue = change.to;
        animation->duration = settings.duration;
        animation->beginTime = begin;
        animation->repeatCount = settings.repeatCount;
        animation->autoreverses = settings.autoreverses;
        animation->timingFunction = CAMediaTimingFunction::functionWithName(timingFunctionName(settings.curve));
        // The layer already holds the end value, so without the backwards fill it would show that
        // during the delay and then jump back to the start.
        if (settings.delay > 0)
            animation->fillMode = kCAFillModeBackwards;
        animation->delegate = static_cast<NSObject*>(group.get());
        // The property's key also names the animation, so a later block that changes the same
        // property of the layer replaces this one.
        change.layer->addAnimation_forKey(animation.get(), change.key.get());
    }
}

}  // namespace vorn_uikit

using vorn_uikit::ViewAnimationState;

namespace {
// The setters below act on the innermost open block and do nothing when none is open.
template <class F>
void withOpenBlock(F set) {
    if (vorn_uikit::ViewAnimationSettings* settings = ViewAnimationState::current().openBlock())
        set(*settings);
}
}  // namespace

void UIView::beginAnimations_context(NSString* animationID, void* context) {
    ViewAnimationState::current().begin(animationID, context);
}

void UIView::commitAnimations() {
    ViewAnimationState::current().commit();
}

void UIView::setAnimationDuration(NSTimeInterval duration) {
    withOpenBlock([&](auto& s) { s.duration = duration; });
}

void UIView::setAnimationDelay(NSTimeInterval delay) {
    withOpenBlock([&](auto& s) { s.delay = delay; });
}

void UIView::setAnimationCurve(UIViewAnimationCurve curve) {
    withOpenBlock([&](auto& s) { s.curve = curve; });
}

void UIView::setAnimationBeginsFromCurrentState(bool fromCurrentState) {
    withOpenBlock([&](auto& s) { s.beginsFromCurrentState = fromCurrentState; });
}

void UIView::setAnimationRepeatCount(float count) {
    withOpenBlock([&](auto& s) { s.repeatCount = count; });
}

void UIView::setAnimationRepeatAutoreverses(bool autoreverses) {
    withOpenBlock([&](auto& s) { s.autoreverses = autoreverses; });
}

void UIView::setAnimationDelegate(NSObject* delegate) {
    withOpenBlock([&](auto& s) { s.delegate = delegate; });
}

void UIView::setAnimationWillStartSelector(SEL selector) {
    withOpenBlock([&](auto& s) { s.willStartSelector = std::string(selector); });
}

void UIView::setAnimationDidStopSelector(SEL selector) {
    withOpenBlock([&](auto& s) { s.didStopSelector = std::string(selector); });
}

// The flag belongs to the thread, not to a block, and is read as each change is made. Turning it
// on again before the commit does not animate changes made while it was off.
void UIView::setAnimationsEnabled(bool enabled) {
    ViewAnimationState::current().setEnabled(enabled);
}

bool UIView::areAnimationsEnabled() {
    return ViewAnimationState::current().enabled();
}

void UIView::animateWithDuration_delay_options_animations_completion(NSTimeInterval duration, NSTimeInterval delay,
                                                                     NSUInteger options,
                                                                     const std::function<void()>& animations,
                                                                     std::function<void(bool)> completion) {
    ViewAnimationState& state = ViewAnimationState::current();
    state.begin(nullptr, nullptr);
    // Never null here, since begin() has just pushed a block.
    vorn_uikit::ViewAnimationSettings& settings = *state.openBlock();
    settings.duration = duration;
    settings.delay = delay;
    // The curve lies in bits 16 to 19 of the options: 0x30000 shifted right by 16 and masked gives
    // 3.
    settings.curve = static_cast<NSInteger>((options >> 16) & 0xF);
    settings.beginsFromCurrentState = options & UIViewAnimationOptionBeginFromCurrentState;
    // An infinite count repeats without end; otherwise it stays 0 and the animation plays once.
    if (options & UIViewAnimationOptionRepeat)
        settings.repeatCount = HUGE_VALF;
    settings.autoreverses = options & UIViewAnimationOptionAutoreverse;
    settings.completion = std::move(completion);
    // The changes run before this call returns, while the new block is the innermost. With no
    // function given, the commit still closes the block and its completion still follows.
    if (animations)
        animations();
    state.commit();
}

// Options of 0 mean curve 0, which timingFunctionName turns into ease-in-ease-out.
void UIView::animateWithDuration_animations_completion(NSTimeInterval duration, const std::function<void()>& animations,
                                                       std::function<void(bool)> completion) {
    animateWithDuration_delay_options_animations_completion(duration, 0, 0, animations, std::move(completion));
}

void UIView::animateWithDuration_animations(NSTimeInterval duration, const std::function<void()>& animations) {
    animateWithDuration_delay_options_animations_completion(duration, 0, 0, animations, nullptr);
}
