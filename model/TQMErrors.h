#pragma once
// The task model reports in its own domain. Its texts are English and are looked up, English text
// as the key, in the strings table "VornixModel" of the main bundle.
#include "foundation/Base/KZError.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSString.h"

inline constexpr NSString* TQMModelErrorDomain = NS("com.tarvelworks.Vornix.Model.ErrorDomain");

enum TQMModelErrorCode : NSInteger {
    TQMModelErrorInvalidParent = 1,
    TQMModelErrorInvalidRepetition = 2,
    TQMModelErrorCannotReconnect = 15,
};

inline Ref<NSString> TQMLocalizedString(NSString* english) {
    return NSBundle::mainBundle()->localizedStringForKey_value_table(english, english, NS("VornixModel"));
}
