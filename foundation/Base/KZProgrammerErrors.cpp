#include "foundation/Base/KZProgrammerErrors.h"

#include <cstdlib>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSLog.h"

namespace {

char kindMark(NSObject* object) { return object && object->isClassObject() ? '+' : '-'; }

// The class itself when the object is a class, else the instance's class.
Class* classOf(NSObject* object) {
    if (!object)
        return nullptr;
    return object->isClassObject() ? static_cast<Class*>(object) : object->objectClass();
}

[[noreturn]] void report(NSString* name, NSString* message) {
    NSLog(NS("%@"), message);
    NSException::raise(name, message);
}

}  // namespace

void KZRaiseAbstractImplementation(NSObject* object, const char* operation, const char* file, int line) {
    report(NS("KZAbstractImplementation"),
           NSString::stringWithFormat(NS("%@ needs a concrete implementation of %c%s at %s:%d"), classOf(object),
                                      kindMark(object), operation, file, line));
}

void KZRaiseUnusedImplementation(NSObject* object, const char* operation, const char* file, int line) {
    report(NS("KZUnusedImplementation"),
           NSString::stringWithFormat(NS("%c[%@ %s] should not be invoked (%s:%d)"), kindMark(object), classOf(object),
                                      operation, file, line));
}

void KZRaiseInvalidCallWithMessage(NSObject* object, const char* operation, const char* file, int line,
                                   NSString* message) {
    Class* cls = classOf(object);
    report(NSInvalidArgumentException,
           NSString::stringWithFormat(NS("%c[%s %s] (%s:%d) %@"), kindMark(object), cls ? cls->name().c_str() : "nil",
                                      operation, file, line, message));
}

void KZFinishPortingReport(const char* location, const char* function) {
    NSLog(NS("%s in %s"), location, function);
    std::abort();
}

void KZFinishPortingLaterReport(const char* location, const char* function, const char* note) {
    NSLog(NS("%s in %s -- %s"), location, function, note);
}
