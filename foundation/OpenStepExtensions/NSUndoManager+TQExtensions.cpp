/*
 * Adds undo helpers and a trace that turns an undo manager's events into indented lines. The
 * platform calls the installed hook, which formats an event and passes the line through writeLine
 * to standard error, to a buffer kept per undo manager, or to both, as the process-wide options
 * say. Nesting is a depth counter in each manager's state: opening events raise it and closing
 * events lower it, so they have to come in pairs. The state map must exist before stateOf or
 * writeLine runs, which is why the entry points test states() first.
 */
#include "foundation/OpenStepExtensions/NSUndoManager+TQExtensions.h"

#include <cstdio>
#include <map>
#include <memory>

#include "foundation/Base/NSObject+KZDebuggingExtensions.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSMutableString.h"

namespace {

// The bit set of TQUndoLoggingOptions in force for all undo managers; setLoggingOptions changes it
// together with the state map.
NSUInteger options = 0;

// The trace state of one undo manager: its indentation and, when buffering, its lines.
struct LoggingState {
    NSInteger depth = 0;
    // Made when the first line is buffered, so a null buffer means that nothing has been written
    // yet.
    Ref<NSMutableArray> buffer;
};

// Null while the trace is off.
std::unique_ptr<std::map<const NSUndoManager*, LoggingState>>& states() {
    static std::unique_ptr<std::map<const NSUndoManager*, LoggingState>> perManager;
    return perManager;
}

// Finds the manager's state or makes it on first use. The trace must be on, since the map is
// dereferenced unchecked. The reference stays good while other managers are added, because a
// std::map does not move its elements.
LoggingState& stateOf(NSUndoManager* undoManager) {
    auto found = states()->find(undoManager);
    if (found == states()->end()) {
        // Goes through NSLog and not through writeLine, so this notice reaches the log even when
        // the trace is only buffered, and never enters the buffer.
        NSLog(NS("Creating undo logging state for %@"), undoManager);
        found = states()->emplace(undoManager, LoggingState{}).first;
    }
    return found->second;
}

void writeLine(NSUndoManager* undoManager, bool indent, NSString* line) {
    LoggingState& state = stateOf(undoManager);
    // The depth can fall below zero when the trace is switched on inside an open group and then
    // sees only its end. The loops below then run no times and the line starts at the margin.
    NSInteger levels = indent ? state.depth : 0;
    if (options & TQUndoLogToStandardError) {
        for (NSInteger level = 0; level < levels; ++level)
            std::fputs("  ", stderr);
        std::fputs(line->UTF8String().c_str(), stderr);
    }
    if (options & TQUndoLogToBuffer) {
        if (!state.buffer)
            state.buffer = NSMutableArray::array();
        // Indentation is stored as separate elements, so the buffer holds pieces of text and not
        // one element per line; loggingBuffer joins them with nothing between.
        for (NSInteger level = 0; level < levels; ++level)
            state.buffer->addObject(NS("  "));
        state.buffer->addObject(line);
    }
}

template <class... Args>
void trace(NSUndoManager* undoManager, bool indent, NSString* format, const Args&... arguments) {
    writeLine(undoManager, indent, NSString::stringWithFormat(format, arguments...));
}

void changeDepth(NSUndoManager* undoManager, NSInteger change) { stateOf(undoManager).depth += change; }

// Actions registered while undoing become the redo, so a group opened during an undo is labelled
// REDO. During a redo, as in normal editing, the label is UNDO.
NSString* groupKind(NSUndoManager* undoManager) { return undoManager->isUndoing() ? NS("REDO") : NS("UNDO"); }

// An argument of a registered invocation as the trace shows it, by its signature code.
Ref<NSString> describeArgument(const NSUndoInvocationArgument& argument) {
    const FormatArg& value = argument.value;
    switch (argument.code) {
    case '@':
        // Null has to be ruled out before the object is asked whether it is a class.
        if (!value.object())
            return NS("nil");
        if (value.object()->isClassObject())
            return NSString::stringWithFormat(NS("<Class:%@>"), value.object());
        return NSString::stringWithFormat(NS("%@"), shortDescription(value.object()));
    case '^':
        return NSString::stringWithFormat(NS("ptr %p"), value.pointer());
    case '*':
        return NSString::stringWithFormat(NS("%s"), value);
    case 'B':
    case 'C':
    case 'S':
    case 'I':
        return NSString::stringWithFormat(NS("%u"), value.unsignedValue());
    case 'c':
    case 's':
    case 'i':
        return NSString::stringWithFormat(NS("%d"), value.signedValue());
    case 'q':
        return NSString::stringWithFormat(NS("%lld"), value.signedValue());
    case 'Q':
        return NSString::stringWithFormat(NS("%llu"), value.unsignedValue());
    case 'f':
    case 'd':
        return NSString::stringWithFormat(NS("%g"), value.doubleValue());
    default:
        return NS("UNKNOWN ARG TYPE");
    }
}

void traceInvocation(NSUndoManager* undoManager, const NSUndoManagerTraceEvent& event) {
    void* address = undoManager;
    Ref<NSMutableString> line = NSMutableString::string();
    line->appendFormat(NS(">>(%p)>> %@ %s "), address, shortDescription(event.target), event.invocationName);
    if (!(options & TQUndoLogWithoutArguments)) {
        NSInteger index = 0;
        for (const NSUndoInvocationArgument& argument : event.invocationArguments) {
            // Class objects arrive under the code '@' like other objects; the trace shows '#' for
            // them instead, as in "arg0(#):<Class:UndoSubject>". The second element ends the
            // one-character string for %s.
            char code[] = {argument.value.object() && argument.value.object()->isClassObject() ? '#' : argument.code,
                           0};
            line->appendFormat(NS(" arg%d(%s):"), index++, code);
            line->appendString(describeArgument(argument));
        }
    }
    line->appendString(NS("\n"));
    writeLine(undoManager, true, line);
}

class UndoTrace : public NSUndoManagerTraceHook {
public:
    void undoManager_didTrace(NSUndoManager* undoManager, const NSUndoManagerTraceEvent& event) override {
        if (!states())
            return;
        void* address = undoManager;
        switch (event.kind) {
        case NSUndoManagerTraceEvent::WillRemoveAllActions:
            trace(undoManager, false, NS("REMOVE ALL ACTIONS(%p)\n"), address);
            break;
        case NSUndoManagerTraceEvent::WillRemoveAllActionsWithTarget:
            trace(undoManager, false, NS("REMOVE ACTIONS(%p) target=%@\n"), address, shortDescription(event.target));
            break;
        case NSUndoManagerTraceEvent::DidRegisterUndoWithSelector:
            // A registration made while registration is disabled leaves no line in the trace.
            if (undoManager->isUndoRegistrationEnabled())
                trace(undoManager, true, NS(">> target=%@ selector=%s object=%@\n"), shortDescription(event.target),
                      event.selector->name().c_str(), event.object);
            break;
        case NSUndoManagerTraceEvent::DidRegisterInvocation:
            if (undoManager->isUndoRegistrationEnabled())
                traceInvocation(undoManager, event);
            break;
        case NSUndoManagerTraceEvent::WillUndo:
            trace(undoManager, true, NS("UNDO(%p) {\n"), address);
            changeDepth(undoManager, 1);
            break;
        case NSUndoManagerTraceEvent::DidUndo:
            // The depth goes back before the closing line is written, so the brace lines up with
            // its opening line, which was written before the depth rose.
            changeDepth(undoManager, -1);
            trace(undoManager, true, NS("} (%p)UNDO\n"), address);
            break;
        case NSUndoManagerTraceEvent::WillRedo:
            trace(undoManager, true, NS("REDO(%p) {\n"), address);
            changeDepth(undoManager, 1);
            break;
        case NSUndoManagerTraceEvent::DidRedo:
            changeDepth(undoManager, -1);
            trace(undoManager, true, NS("} (%p)REDO\n"), address);
            break;
        case NSUndoManagerTraceEvent::WillBeginUndoGrouping:
            trace(undoManager, true, NS("BEGIN %@ GROUPING(%p) {\n"), groupKind(undoManager), address);
            changeDepth(undoManager, 1);
            break;
        case NSUndoManagerTraceEvent::DidEndUndoGrouping:
            changeDepth(undoManager, -1);
            trace(undoManager, true, NS("} (%p)END %@ GROUPING\n"), address, groupKind(undoManager));
            break;
        case NSUndoManagerTraceEvent::DidDisableUndoRegistration:
            // Here the depth rises before the opening line and falls after the closing one, so
            // both stand one level deeper than the text around them: at depth 2 they are indented
            // by 3 levels, or six spaces.
            changeDepth(undoManager, 1);
            trace(undoManager, true, NS("BEGIN DISABLE UNDO REGISTRATION(%p) {\n"), address);
            break;
        case NSUndoManagerTraceEvent::DidEnableUndoRegistration:
            trace(undoManager, true, NS("} (%p)END DISABLE UNDO REGISTRATION\n"), address);
            changeDepth(undoManager, -1);
            break;
        case NSUndoManagerTraceEvent::WillDeallocate:
            // The map is keyed by address. Without this, a new undo manager made at the same
            // address would take over the old one's depth and buffer.
            states()->erase(undoManager);
            break;
        }
    }
};

}  // namespace

bool isUndoingOrRedoing(NSUndoManager* self) { return self && (self->isUndoing() || self->isRedoing()); }

void setActionNameIfGrouped(NSUndoManager* self, NSString* name) {
    if (self && name && self->groupingLevel() > 0)
        self->setActionName(name);
}

void registerUndoWithValue_forKey_of(NSUndoManager* self, NSObject* value, NSString* key, NSObject* object) {
    if (!self)
        return;
    // The copy keeps the registered undo independent of later changes to a mutable key. A null key
    // stays null.
    Ref<NSString> keptKey = key ? cast<NSString>(key->copy()) : nullptr;
    self->registerUndoWithTarget_selector_object(
        object, Selector("setValue:forKey:", [keptKey](NSObject* target, NSObject* argument) {
            target->setValue_forKey(argument, keptKey);
        }),
        value);
}

Ref<NSString> loggingBuffer(NSUndoManager* self) {
    if (!self || !(options & TQUndoLogToBuffer) || !states())
        return nullptr;
    auto found = states()->find(self);
    // An empty string means that buffering is on but this manager has written nothing, while null
    // above means that no buffer is being kept.
    if (found == states()->end() || !found->second.buffer)
        return NSString::string();
    return found->second.buffer->componentsJoinedByString(NS(""));
}

void clearLoggingBuffer(NSUndoManager* self) {
    if (!self || !(options & TQUndoLogToBuffer) || !states())
        return;
    auto found = states()->find(self);
    // Only the text goes. The depth stays, so clearing inside an open group keeps the following
    // lines indented correctly.
    if (found != states()->end() && found->second.buffer)
        found->second.buffer->removeAllObjects();
}

NSUInteger NSUndoManager_TQExtensions::loggingOptions() { return options; }

void NSUndoManager_TQExtensions::setLoggingOptions(NSUInteger newOptions) {
    // Setting the same options again must not disturb buffers and depths already gathered.
    if (newOptions == options)
        return;
    // The old state goes before the new options count. With options 0 the map stays null, and that
    // is what switches the hook and the group functions off.
    states().reset();
    options = newOptions;
    if (options == 0)
        return;
    states() = std::make_unique<std::map<const NSUndoManager*, LoggingState>>();
    // Installed on the first switch on and kept: the hook does nothing while the trace is off.
    static UndoTrace* const hook = [] {
        auto* made = new UndoTrace;
        NSUndoManager::setTraceHook(made);
        return made;
    }();
    (void)hook;
}

void TQUndoLogBeginGroup(NSUndoManager* undoManager, NSObject* object, const char* label) {
    // TQUndoLogEndGroup makes the same test, so registration must be in the same state at both
    // calls; otherwise one of them changes the depth without the other.
    if (!states() || !undoManager || !undoManager->isUndoRegistrationEnabled())
        return;
    trace(undoManager, true, NS("%@ %s {\n"), shortDescription(object), label);
    changeDepth(undoManager, 1);
}

void TQUndoLogEndGroup(NSUndoManager* undoManager) {
    if (!states() || !undoManager || !undoManager->isUndoRegistrationEnabled())
        return;
    // Written at the inner depth, before it goes back, unlike the undo manager's own group ends.
    trace(undoManager, true, NS("}\n"));
    changeDepth(undoManager, -1);
}
