/*
 * Makes the shared not-a-number object on first use and registers its number operations by name
 * just before, so the named operations work once sharedNaN has been called.
 */
#include "foundation/OpenStepExtensions/TQNaN.h"

#include <limits>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/MessageSend.h"

VORN_DEFINE_CLASS(TQNaN, NSObject)

TQNaN* TQNaN::sharedNaN() {
    static TQNaN* const shared = [] {
        Class* cls = TQNaN::classObject();
        registerMethod<&TQNaN::objCType>(cls, "objCType");
        registerMethod<&TQNaN::floatValue>(cls, "floatValue");
        registerMethod<&TQNaN::doubleValue>(cls, "doubleValue");
        registerMethod<&TQNaN::cgFloatValue>(cls, "cgFloatValue");
        registerMethod<&TQNaN::stringValue>(cls, "stringValue");
        // The reference is given up on purpose, so the object lives for the rest of the process
        // and callers need not hold it.
        return make<TQNaN>().leakRef();
    }();
    return shared;
}

float TQNaN::floatValue() const { return std::numeric_limits<float>::quiet_NaN(); }

double TQNaN::doubleValue() const { return std::numeric_limits<double>::quiet_NaN(); }

// Converting a quiet NaN from float keeps it a NaN, whatever the width of CGFloat.
CGFloat TQNaN::cgFloatValue() const { return floatValue(); }

Ref<NSString> TQNaN::stringValue() const { return NS("NaN"); }
