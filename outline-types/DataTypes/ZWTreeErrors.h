#pragma once
// The errors of the outline data types: their domain, codes and texts, which are looked up in
// the main bundle's strings table "ZWDataTypes" with the English text as the key.
#include "platform/Foundation/NSString.h"

inline constexpr NSString* ZWDataTypesErrorDomain = NS("com.tarvelworks.frameworks.ZWDataTypes.ErrorDomain");

enum ZWDataTypesError : NSInteger {
    // An indent, outdent or move up or down moved nothing.
    ZWDataTypesErrorNothingMoved = 2,
    ZWDataTypesErrorNoDeletableNodes = 3,
    ZWDataTypesErrorCannotGroup = 4,
};

Ref<NSString> ZWDataTypesLocalizedString(NSString* english);
