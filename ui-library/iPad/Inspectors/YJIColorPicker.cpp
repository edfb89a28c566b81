/*
 * Supplies the defaults a concrete picker builds on and the route by which a chosen colour leaves
 * it: changeColor settles on the set target or a responder above, and sendChangeColor delivers the
 * action through the application.
 */
#include "ui-library/iPad/Inspectors/YJIColorPicker.h"

#include "foundation/Base/KZProgrammerErrors.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/NSLog.h"
#include "platform/UIKit/UIApplication.h"
#include "styled-text/Color/HVColor.h"

VORN_DEFINE_CLASS(YJIColorPicker, YJIViewController)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool colorPickerChangeColorRegistered =
    registerMethod<&YJIColorPicker::changeColor>(YJIColorPicker::classObject(), "changeColor:");
VORN_LOAD_TIME_REGISTRATION_END

HVColor* YJIColorPicker::selectionColor() const {
    return _selectionValue ? cast<HVColor>(_selectionValue->firstValue()) : nullptr;
}

// Raises for a subclass that does not override it.
NSString* YJIColorPicker::identifier() const {
    KZRaiseAbstract(const_cast<YJIColorPicker*>(this), "identifier");
}

NSUInteger YJIColorPicker::fidelityForSelectionValue(YJIInspectorSelectionValue*) {
    return YJIColorPickerFidelityNone;
}

// A null target, a missing application and an undelivered action all end in the log line, and the
// colour change goes no further.
void YJIColorPicker::sendChangeColor(NSObject* target, NSObject* sender) {
    UIApplication* application = UIApplication::existingApplication();
    if (!target || !application || !application->sendAction_to_from_forEvent("changeColor:", target, sender, nullptr))
        NSLog(NS("Unable to find target for -changeColor: on color picker."));
}

void YJIColorPicker::changeColor(NSObject* sender) {
    // A target that has been set is used directly, without searching the responders.
    NSObject* target = _target;
    // Without a target the responders above the picker are asked: the picker answers the action
    // itself, and would only send it to itself again.
    if (!target) {
        if (UIResponder* next = nextResponder())
            target = next->targetForAction_withSender("changeColor:", sender);
    }
    sendChangeColor(target, sender);
}
