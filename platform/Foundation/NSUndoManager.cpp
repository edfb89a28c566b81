/*
 * Keeps undo and redo steps on two stacks, newest at the back, and adds each registered action to
 * the open group, which is the last one on the stack that openStack picks. When no group is open,
 * a registration opens one for the event, and a run-loop observer closes it later. Undo and redo
 * take a step off its stack and run it inside a fresh group, so that the ordinary registration
 * path builds the opposite step. The public operations report to notification observers through
 * post and to the debugging hook through trace.
 */
#include "platform/Foundation/NSUndoManager.h"

#include <algorithm>
#include <atomic>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/NSRunLoopObserver.h"

VORN_DEFINE_CLASS(NSUndoManager, NSObject)

namespace {

std::atomic<NSUndoManagerTraceHook*> traceHook{nullptr};

}  // namespace

NSUndoManager::NSUndoManager() = default;

NSUndoManager::~NSUndoManager() {
    trace(NSUndoManagerTraceEvent::WillDeallocate);
    // The observer's closure captures this manager without holding it, so it must be off the run
    // loop before the manager goes. openGroupForEvent sets the observer and its run loop together.
    if (_endOfEventObserver) {
        _endOfEventObserver->invalidate();
        _observedRunLoop->removeObserver_forMode(_endOfEventObserver, NSDefaultRunLoopMode);
    }
}

void NSUndoManager::registerUndoWithTarget_handler(NSObject* target, Handler handler) {
    registerAction(Action{target, std::move(handler)});
}

void NSUndoManager::registerUndoWithTarget_selector_object(NSObject* target, const Selector& selector,
                                                           NSObject* object) {
    // The selector is copied into the closure, since the caller's reference may be gone by the
    // time the action runs.
    registerAction(Action{target, [selector, object = id(object)](NSObject* t) { selector.perform(t, object); }});
    trace(NSUndoManagerTraceEvent::DidRegisterUndoWithSelector, target, &selector, object);
}

void NSUndoManager::registerAction(Action action) {
    // Comes before the grouping code, so a registration made while disabled does not open a group.
    if (!isUndoRegistrationEnabled())
        return;
    if (_groupingLevel == 0) {
        if (!_groupsByEvent)
            NSException::raise(NSInternalInconsistencyException,
                               NS("undo registration needs an open group when the undo manager does not group by event"));
        openGroupForEvent();
    }
    // Dropped after the registration: the steps' closures may own objects whose teardown calls back in.
    std::vector<Group> droppedRedo;
    // During an undo the step being built is itself on the redo stack, and during a redo the steps
    // still to be redone are there, so neither may clear it.
    if (!_isUndoing && !_isRedoing)
        droppedRedo.swap(_redoStack);
    openStack().back().actions.push_back(std::move(action));
}

void NSUndoManager::removeAllActions() {
    trace(NSUndoManagerTraceEvent::WillRemoveAllActions);
    // Swapped into locals that die at the end of the function, so closures whose teardown calls
    // back in find the stacks empty and the level reset.
    std::vector<Group> droppedUndo, droppedRedo;
    droppedUndo.swap(_undoStack);
    droppedRedo.swap(_redoStack);
    // An open group went with the stacks, so an endUndoGrouping still owed by a caller will now
    // raise.
    _groupingLevel = 0;
    _groupOpenedForEvent = false;
}

void NSUndoManager::removeAllActionsWithTarget(NSObject* target) {
    trace(NSUndoManagerTraceEvent::WillRemoveAllActionsWithTarget, target);
    // Declared outside the sweep so that the removed closures are destroyed after both stacks are
    // consistent again.
    std::vector<Action> dropped;
    auto sweep = [&](std::vector<Group>& stack, bool hasOpenGroup) {
        for (Group& group : stack) {
            // The partition is stable because the actions that stay must keep their order for
            // running backwards.
            auto kept = std::stable_partition(group.actions.begin(), group.actions.end(),
                                              [target](const Action& action) { return action.target != target; });
            std::move(kept, group.actions.end(), std::back_inserter(dropped));
            group.actions.erase(kept, group.actions.end());
        }
        // A step left with nothing to do is no step; the open group stays until it closes.
        auto closedEnd = hasOpenGroup && !stack.empty() ? stack.end() - 1 : stack.end();
        // With steps A, B and C, where B and C are now empty and C is open, B is erased and C
        // stays.
        auto emptied = std::remove_if(stack.begin(), closedEnd, [](const Group& group) { return group.actions.empty(); });
        stack.erase(emptied, closedEnd);
    };
    // These conditions mirror openStack: the open group is on the redo stack while undoing and on
    // the undo stack otherwise.
    sweep(_undoStack, _groupingLevel > 0 && !_isUndoing);
    sweep(_redoStack, _groupingLevel > 0 && _isUndoing);
}

void NSUndoManager::beginUndoGrouping() {
    trace(NSUndoManagerTraceEvent::WillBeginUndoGrouping);
    // Only the outermost begin adds a group; a nested one just raises the level, so its actions
    // land in the same step.
    if (_groupingLevel == 0)
        openStack().push_back(Group{});
    ++_groupingLevel;
    post(NSUndoManagerCheckpointNotification);
    post(NSUndoManagerDidOpenUndoGroupNotification);
}

void NSUndoManager::endUndoGrouping() {
    if (_groupingLevel == 0)
        NSException::raise(NSInternalInconsistencyException, NS("endUndoGrouping without a matching beginUndoGrouping"));
    // Posted before the level drops, so what observers register now still joins the closing step.
    post(NSUndoManagerCheckpointNotification);
    post(NSUndoManagerWillCloseUndoGroupNotification);
    if (--_groupingLevel == 0) {
        _groupOpenedForEvent = false;
        std::vector<Group>& stack = openStack();
        // An empty group would become an undo that changes nothing, so it is discarded. Otherwise
        // the limit is applied now that the step counts.
        if (stack.back().actions.empty())
            stack.pop_back();
        else
            trim(stack);
    }
    post(NSUndoManagerDidCloseUndoGroupNotification);
    trace(NSUndoManagerTraceEvent::DidEndUndoGrouping);
}

void NSUndoManager::disableUndoRegistration() {
    ++_disableCount;
    trace(NSUndoManagerTraceEvent::DidDisableUndoRegistration);
}

void NSUndoManager::enableUndoRegistration() {
    if (_disableCount == 0)
        NSException::raise(NSInternalInconsistencyException,
                           NS("enableUndoRegistration without a matching disableUndoRegistration"));
    --_disableCount;
    trace(NSUndoManagerTraceEvent::DidEnableUndoRegistration);
}

void NSUndoManager::setLevelsOfUndo(NSUInteger levels) {
    _levelsOfUndo = levels;
    trim(_undoStack);
    trim(_redoStack);
}

void NSUndoManager::trim(std::vector<Group>& stack) const {
    // Drops from the front, where the oldest steps are: a limit of 2 turns a, b, c into b, c.
    if (_levelsOfUndo > 0 && stack.size() > _levelsOfUndo)
        stack.erase(stack.begin(), stack.end() - _levelsOfUndo);
}

bool NSUndoManager::canUndo() const {
    // A lone group may be open and still empty, which is nothing to undo. With two or more, those
    // below the last are closed steps, and closed steps have actions.
    return _undoStack.size() > 1 || (_undoStack.size() == 1 && !_undoStack.back().actions.empty());
}

void NSUndoManager::openGroupForEvent() {
    beginUndoGrouping();
    _groupOpenedForEvent = true;
    Ref<NSRunLoop> runLoop = NSRunLoop::currentRunLoop();
    // Made once and kept; it repeats, and closeGroupForEvent ignores passes that have no event
    // group to close.
    if (!_endOfEventObserver) {
        _endOfEventObserver = make<NSRunLoopObserver>(NSRunLoopBeforeWaiting, true, NSUndoCloseGroupingRunLoopOrdering,
                                                      [this](NSRunLoopObserver*, NSRunLoopActivity) {
                                                          closeGroupForEvent();
                                                      });
    }
    // The observer follows the manager to the current run loop, and is not added twice to the same
    // one.
    if (_observedRunLoop != runLoop) {
        if (_observedRunLoop)
            _observedRunLoop->removeObserver_forMode(_endOfEventObserver, NSDefaultRunLoopMode);
        runLoop->addObserver_forMode(_endOfEventObserver, NSDefaultRunLoopMode);
        _observedRunLoop = runLoop;
    }
}

// A group that the caller opened inside the event's group keeps it open until it closes.
void NSUndoManager::closeGroupForEvent() {
    if (_groupOpenedForEvent && _groupingLevel == 1)
        endUndoGrouping();
}

void NSUndoManager::closeGroupBeforeUndoOrRedo(const char* operation) {
    if (_groupingLevel == 0)
        return;
    // At level 1 with grouping by event on, the group is closed whoever opened it. A deeper level
    // raises, because its caller still owes an end.
    if (_groupingLevel > 1 || !_groupsByEvent)
        NSException::raise_format(NSInternalInconsistencyException, NS("%s called with an undo group open"), operation);
    endUndoGrouping();
}

void NSUndoManager::undo() {
    trace(NSUndoManagerTraceEvent::WillUndo);
    // Declared ahead of the checks, so the trace gets its closing event even when undo raises or
    // finds nothing to do.
    TraceOnExit traced{this, NSUndoManagerTraceEvent::DidUndo};
    if (_isUndoing || _isRedoing)
        NSException::raise(NSInternalInconsistencyException, NS("undo called while undoing or redoing"));
    // Must precede the empty check: closing may discard an empty group and leave no step at all.
    closeGroupBeforeUndoOrRedo("undo");
    if (_undoStack.empty())
        return;
    post(NSUndoManagerWillUndoChangeNotification);
    runGroup(_undoStack, true);
    post(NSUndoManagerDidUndoChangeNotification);
}

void NSUndoManager::redo() {
    trace(NSUndoManagerTraceEvent::WillRedo);
    TraceOnExit traced{this, NSUndoManagerTraceEvent::DidRedo};
    if (_isUndoing || _isRedoing)
        NSException::raise(NSInternalInconsistencyException, NS("redo called while undoing or redoing"));
    closeGroupBeforeUndoOrRedo("redo");
    if (_redoStack.empty())
        return;
    post(NSUndoManagerWillRedoChangeNotification);
    runGroup(_redoStack, false);
    post(NSUndoManagerDidRedoChangeNotification);
}

// Runs the last step of one stack backwards; what the actions register becomes the opposite
// step, under the same name, on the other stack.
void NSUndoManager::runGroup(std::vector<Group>& from, bool undoing) {
    // The step leaves its stack before it runs, so the loop walks a local group that handlers
    // cannot change.
    Group group = std::move(from.back());
    from.pop_back();
    bool& running = undoing ? _isUndoing : _isRedoing;
    // openStack reads this flag, so it is set before the group opens and cleared after it closes;
    // otherwise the new group would go to the wrong stack.
    running = true;
    beginUndoGrouping();
    openStack().back().actionName = group.actionName;
    auto endStep = [&] {
        endUndoGrouping();
        running = false;
    };
    try {
        // Later actions undo first: after edits to "a" and then "ab", the text returns to "a" and
        // then to "".
        for (auto action = group.actions.rbegin(); action != group.actions.rend(); ++action)
            action->handler(action->target);
    } catch (...) {
        // The opposite step keeps what was registered before the exception; the actions not yet
        // run are lost with the local group.
        endStep();
        throw;
    }
    endStep();
}

void NSUndoManager::setActionName(NSString* name) {
    // Copied so that a later change to a mutable string cannot rename the step. A null name
    // becomes the empty string.
    Ref<NSString> copied = name ? Ref<NSString>(cast<NSString>(name->copy().get())) : NSString::string();
    if (_groupingLevel > 0)
        openStack().back().actionName = copied;
    else if (!_undoStack.empty())
        _undoStack.back().actionName = copied;
}

Ref<NSString> NSUndoManager::undoActionName() const {
    if (_undoStack.empty() || !_undoStack.back().actionName)
        return NSString::string();
    return _undoStack.back().actionName;
}

Ref<NSString> NSUndoManager::redoActionName() const {
    if (_redoStack.empty() || !_redoStack.back().actionName)
        return NSString::string();
    return _redoStack.back().actionName;
}

// Release here pairs with the acquire loads in trace and traceInvocation, so a thread that sees
// the hook also sees it fully constructed.
void NSUndoManager::setTraceHook(NSUndoManagerTraceHook* hook) { traceHook.store(hook, std::memory_order_release); }

// Relaxed is enough, since the pointer is compared with null and not followed.
bool NSUndoManager::isTraced() { return traceHook.load(std::memory_order_relaxed) != nullptr; }

void NSUndoManager::traceInvocation(NSObject* target, std::string_view name,
                                    std::span<const NSUndoInvocationArgument> arguments) {
    // Loaded again because the hook may have been removed since the caller asked isTraced.
    if (NSUndoManagerTraceHook* hook = traceHook.load(std::memory_order_acquire))
        hook->undoManager_didTrace(this, NSUndoManagerTraceEvent{NSUndoManagerTraceEvent::DidRegisterInvocation, target,
                                                                nullptr, nullptr, name, arguments});
}

void NSUndoManager::trace(NSUndoManagerTraceEvent::Kind kind, NSObject* target, const Selector* selector,
                          NSObject* object) {
    // The event is a temporary, so a hook must copy what it wants to keep after the call.
    if (NSUndoManagerTraceHook* hook = traceHook.load(std::memory_order_acquire))
        hook->undoManager_didTrace(this, NSUndoManagerTraceEvent{kind, target, selector, object});
}

void NSUndoManager::post(NSString* name) {
    NSNotificationCenter::defaultCenter()->postNotificationName_object(name, this);
}
