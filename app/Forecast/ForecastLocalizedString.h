#pragma once
// A text shown to the user, looked up in the main bundle's strings with the English text as key.
#include "platform/Foundation/NSString.h"

Ref<NSString> ForecastLocalizedString(NSString* key);
