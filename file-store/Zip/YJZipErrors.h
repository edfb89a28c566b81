#pragma once
// The zip library's error domain: 1012 an archive that cannot be opened, 1013 one that cannot
// be read, 1014 one that cannot be written. Descriptions and suggestions are the English texts
// of the strings table "TarvelUnzip".
#include "foundation/Base/KZError.h"
#include "platform/Foundation/NSString.h"

inline constexpr NSString* YJUnzipErrorDomain = NS("com.tarvelworks.framework.TarvelUnzip.ErrorDomain");

enum YJZipErrorCode : NSInteger {
    YJUnzipOpenError = 1012,
    YJUnzipReadError = 1013,
    YJZipWriteError = 1014,
};

// Fills the error out-parameter with a zip error over what it already holds.
#define YJFillZipError(outError, code, description, suggestion) \
    KZFillError(outError, YJUnzipErrorDomain, code,             \
                {{NSLocalizedDescriptionKey, description}, {NSLocalizedRecoverySuggestionErrorKey, suggestion}})
