#pragma once
// Undo and redo of registered actions, kept in groups: one undo step is one group.
//
// An action is a closure run on a target, registered while a group is open. The undo manager
// does not hold targets (their owners remove their actions before they go away with
// removeAllActionsWithTarget); it holds what the closure captures and the argument of a
// selector registration. Nested groups fold into the group around them.
//
// Grouping by event (on by default): a registration made while no group is open opens one,
// and the group closes at the end of the run-loop pass in the default mode, in a
// before-waiting observer ordered after every observer of order below
// NSUndoCloseGroupingRunLoopOrdering (the editing context's processing of changes among them),
// so the undo that such observers register lands in the same step as the edit.
//
// While undoing, registrations go into the redo step; while redoing, into a new undo step.
// Any other registration clears the redo steps. Used on one thread.
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/Foundation/NSObject.h"
#include "platform/Foundation/NSString.h"
#include "platform/Foundation/Selector.h"
#include "platform/Foundation/StringFormat.h"

class NSRunLoop;
class NSRunLoopObserver;

inline constexpr NSString* NSUndoManagerCheckpointNotification = NS("NSUndoManagerCheckpointNotification");
inline constexpr NSString* NSUndoManagerDidOpenUndoGroupNotification = NS("NSUndoManagerDidOpenUndoGroupNotification");
inline constexpr NSString* NSUndoManagerWillCloseUndoGroupNotification = NS("NSUndoManagerWillCloseUndoGroupNotification");
inline constexpr NSString* NSUndoManagerDidCloseUndoGroupNotification = NS("NSUndoManagerDidCloseUndoGroupNotification");
inline constexpr NSString* NSUndoManagerWillUndoChangeNotification = NS("NSUndoManagerWillUndoChangeNotification");
inline constexpr NSString* NSUndoManagerDidUndoChangeNotification = NS("NSUndoManagerDidUndoChangeNotification");
inline constexpr NSString* NSUndoManagerWillRedoChangeNotification = NS("NSUndoManagerWillRedoChangeNotification");
inline constexpr NSString* NSUndoManagerDidRedoChangeNotification = NS("NSUndoManagerDidRedoChangeNotification");

// The order of the run-loop observer that closes the event's group.
inline constexpr NSInteger NSUndoCloseGroupingRunLoopOrdering = 350000;

class NSUndoManager;

// An argument of an operation registered through prepareWithInvocationTarget, as the trace sees
// it: its signature code (MessageSend.h) and its value.
struct NSUndoInvocationArgument {
    char code;
    FormatArg value;
};

// One operation of an undo manager as a trace hook sees it: removals before they happen,
// registrations after, undo and redo on both sides, groups opening before and closing after,
// registration switched off or on after the switch, and teardown.
struct NSUndoManagerTraceEvent {
    enum Kind {
        WillRemoveAllActions,
        WillRemoveAllActionsWithTarget,
        DidRegisterUndoWithSelector,
        DidRegisterInvocation,
        WillUndo,
        DidUndo,
        WillRedo,
        DidRedo,
        WillBeginUndoGrouping,
        DidEndUndoGrouping,
        DidDisableUndoRegistration,
        DidEnableUndoRegistration,
        WillDeallocate,
    };
    Kind kind;
    NSObject* target = nullptr;
    const Selector* selector = nullptr;
    NSObject* object = nullptr;
    // For an invocation: the operation's name and its arguments.
    std::string_view invocationName = {};
    std::span<const NSUndoInvocationArgument> invocationArguments = {};
};

// A debugging trace of every undo manager's operations; the process has at most one, and none
// unless something installs it.
class NSUndoManagerTraceHook {
public:
    virtual ~NSUndoManagerTraceHook() = default;
    virtual void undoManager_didTrace(NSUndoManager* undoManager, const NSUndoManagerTraceEvent& event) = 0;
};

class NSUndoManager : public NSObject {
    VORN_DECLARE_CLASS(NSUndoManager)
public:
    using Handler = std::function<void(NSObject* target)>;

    NSUndoManager();
    ~NSUndoManager() override;

    // Installs the process's trace hook (null removes it); the hook must outlive its use.
    static void setTraceHook(NSUndoManagerTraceHook* hook);
    static bool isTraced();

    void registerUndoWithTarget_handler(NSObject* target, Handler handler);
    template <class T>
    void registerUndoWithTarget_handler(T* target, std::function<void(T*)> handler) {
        registerUndoWithTarget_handler(static_cast<NSObject*>(target),
                                       [handler = std::move(handler)](NSObject* t) { handler(static_cast<T*>(t)); });
    }
    void registerUndoWithTarget_selector_object(NSObject* target, const Selector& selector, NSObject* object);
    // An NSUndoInvocationProxy on the target: the next operation sent to it by name becomes an
    // undo action. Dispatched through the class's method table ("prepareWithInvocationTarget:"),
    // so that an extension can replace it.
    id prepareWithInvocationTarget(NSObject* target);
    // Reports to the trace hook an operation that the invocation proxy has just registered.
    void traceInvocation(NSObject* target, std::string_view name, std::span<const NSUndoInvocationArgument> arguments);
    void removeAllActions();
    void removeAllActionsWithTarget(NSObject* target);

    void beginUndoGrouping();
    void endUndoGrouping();
    NSInteger groupingLevel() const { return _groupingLevel; }
    bool groupsByEvent() const { return _groupsByEvent; }
    void setGroupsByEvent(bool groupsByEvent) { _groupsByEvent = groupsByEvent; }

    void disableUndoRegistration();
    void enableUndoRegistration();
    bool isUndoRegistrationEnabled() const { return _disableCount == 0; }

    // 0 keeps every step; otherwise the oldest steps beyond the limit are dropped.
    NSUInteger levelsOfUndo() const { return _levelsOfUndo; }
    void setLevelsOfUndo(NSUInteger levels);

    bool canUndo() const;
    bool canRedo() const { return !_redoStack.empty(); }
    bool isUndoing() const { return _isUndoing; }
    bool isRedoing() const { return _isRedoing; }
    // Closes a group that grouping by event left open, then runs the last undo step.
    void undo();
    void redo();

    // Names the open step, or the last undo step when none is open.
    void setActionName(NSString* name);
    // The names of the steps that undo and redo would run; empty when unnamed or none.
    Ref<NSString> undoActionName() const;
    Ref<NSString> redoActionName() const;

private:
    struct Action {
        NSObject* target;
        Handler handler;
    };
    struct Group {
        std::vector<Action> actions;
        Ref<NSString> actionName;
    };

    void registerAction(Action action);
    std::vector<Group>& openStack() { return _isUndoing ? _redoStack : _undoStack; }
    void openGroupForEvent();
    void closeGroupForEvent();
    void closeGroupBeforeUndoOrRedo(const char* operation);
    void runGroup(std::vector<Group>& from, bool undoing);
    void trim(std::vector<Group>& stack) const;
    void post(NSString* name);
    void trace(NSUndoManagerTraceEvent::Kind kind, NSObject* target = nullptr, const Selector* selector = nullptr,
               NSObject* object = nullptr);
    // Reports the end of an undo or redo, also one ended by an exception.
    struct TraceOnExit {
        NSUndoManager* undoManager;
        NSUndoManagerTraceEvent::Kind kind;
        ~TraceOnExit() { undoManager->trace(kind); }
    };

    std::vector<Group> _undoStack;
    std::vector<Group> _redoStack;
    NSInteger _groupingLevel = 0;
    NSUInteger _disableCount = 0;
    NSUInteger _levelsOfUndo = 0;
    bool _groupsByEvent = true;
    bool _groupOpenedForEvent = false;
    bool _isUndoing = false;
    bool _isRedoing = false;
    Ref<NSRunLoopObserver> _endOfEventObserver;
    Ref<NSRunLoop> _observedRunLoop;
};
