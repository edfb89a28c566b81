/*
 * Keeps a stack of groups for each thread, so transactions on different threads never meet.
 * Getters and setters work on the top group, begin pushes one and commit or flush pops it. Popping
 * the last group advances the generation. Each group shares its completion object with whoever
 * called retainCompletion, and the block runs from that object's destructor.
 */
#include "platform/QuartzCore/CATransaction.h"

#include <memory>
#include <vector>

#include "platform/Foundation/Clock.h"

NSTimeInterval CACurrentMediaTime() { return Clock::now(); }

namespace {

// Runs the block when the group has committed and the last animation holding it has ended.
struct Completion {
    std::function<void()> block;
    ~Completion() {
        if (block)
            block();
    }
};

struct Group {
    bool implicit = false;
    bool disableActions = false;
    NSTimeInterval duration = 0.25;
    Ref<CAMediaTimingFunction> timingFunction = nullptr;
    std::shared_ptr<Completion> completion = std::make_shared<Completion>();
};

struct State {
    std::vector<Group> groups;
    uint64_t generation = 0;
};

State& state() {
    thread_local State perThread;
    return perThread;
}

Group& current() {
    // Even a getter opens the implicit group when the stack is empty, so the reference returned is
    // always valid.
    if (state().groups.empty())
        state().groups.push_back(Group{.implicit = true});
    return state().groups.back();
}

void push(bool implicit) {
    Group group;
    if (!state().groups.empty()) {
        const Group& outer = state().groups.back();
        group.disableActions = outer.disableActions;
        group.duration = outer.duration;
        group.timingFunction = outer.timingFunction;
    }
    // The completion is not inherited: the inner group keeps the fresh one from its member
    // initializer, so its block waits for its own holders.
    group.implicit = implicit;
    state().groups.push_back(std::move(group));
}

void pop() {
    // The completion runs when the group's last holder lets go, which may be now.
    std::shared_ptr<Completion> completion = std::move(state().groups.back().completion);
    // The group leaves the stack before the local completion is destroyed, so a block run from
    // here sees the outer group on top and the generation already advanced.
    state().groups.pop_back();
    if (state().groups.empty())
        ++state().generation;
}

}  // namespace

void CATransaction::begin() { push(false); }

void CATransaction::commit() {
    // An implicit group opened inside this one ends with it.
    while (!state().groups.empty() && state().groups.back().implicit)
        pop();
    // With an explicit group above an implicit one, just the explicit one is popped, and the
    // generation waits for flush.
    if (!state().groups.empty())
        pop();
}

void CATransaction::flush() {
    if (!state().groups.empty() && state().groups.back().implicit)
        pop();
    else if (state().groups.empty())
        ++state().generation;
}

bool CATransaction::disableActions() { return current().disableActions; }
void CATransaction::setDisableActions(bool disable) { current().disableActions = disable; }
NSTimeInterval CATransaction::animationDuration() { return current().duration; }
void CATransaction::setAnimationDuration(NSTimeInterval duration) { current().duration = duration; }
CAMediaTimingFunction* CATransaction::animationTimingFunction() { return current().timingFunction.get(); }
void CATransaction::setAnimationTimingFunction(CAMediaTimingFunction* function) { current().timingFunction = function; }
void CATransaction::setCompletionBlock(std::function<void()> block) { current().completion->block = std::move(block); }

uint64_t CATransaction::commitGeneration() { return state().generation; }

std::function<void()> CATransaction::retainCompletion() {
    // Calling the function does nothing; its capture keeps the completion alive until the last
    // copy is destroyed.
    return [held = current().completion] {};
}
