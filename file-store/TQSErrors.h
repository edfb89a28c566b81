#pragma once
// The file store's error domains. Descriptions and suggestions are the English texts of the
// strings table "TarvelFileStore".
#include "foundation/Base/KZError.h"
#include "platform/Foundation/NSString.h"

inline constexpr NSString* TQSErrorDomain = NS("com.tarvelworks.frameworks.TarvelFileStore.ErrorDomain");
// HTTP failures of WebDAV requests; the code is the HTTP status.
inline constexpr NSString* TQSDAVHTTPErrorDomain = NS("com.tarvelworks.frameworks.TarvelFileStore.DAVHTTP.ErrorDomain");

enum TQSErrorCode : NSInteger {
    TQSNoFileManagerForSchemeError = 1,
    TQSUnusableBaseURLError = 2,
    TQSMissingParentFolderError = 3,
    TQSMoveError = 4,
    TQSNoSuchFolderError = 6,
    TQSDeleteError = 7,
};

// Fills the error out-parameter with a file-store error over what it already holds.
#define TQSFillError(outError, code, description, suggestion) \
    KZFillError(outError, TQSErrorDomain, code,               \
                {{NSLocalizedDescriptionKey, description}, {NSLocalizedRecoverySuggestionErrorKey, suggestion}})
