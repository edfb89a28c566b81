/*
 * Defines the recorder's class and registers its four action methods under their selector names at
 * load time, so that an action sent by name finds them. The chain stops at the first registration
 * that returns false.
 */
#include "app/Classes/Editors/EditorsTestSupport.h"

#include "platform/Foundation/LoadTimeRegistration.h"

namespace vorn_test {

VORN_DEFINE_CLASS(ActionRecorder, NSObject)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool recorderRegistered =
    registerMethod<&ActionRecorder::first>(ActionRecorder::classObject(), "first:") &&
    registerMethod<&ActionRecorder::second>(ActionRecorder::classObject(), "second:") &&
    registerMethod<&ActionRecorder::third>(ActionRecorder::classObject(), "third:") &&
    registerMethod<&ActionRecorder::pasteActionCell>(ActionRecorder::classObject(), "pasteActionCell:");
VORN_LOAD_TIME_REGISTRATION_END

}  // namespace vorn_test
