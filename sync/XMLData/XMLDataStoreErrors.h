#pragma once
// The document store's errors, in the task model's domain and strings table.
#include "model/TQMErrors.h"

enum XMLDataStoreErrorCode : NSInteger {
    XMLDataStoreErrorAlreadyAttached = 7,
    XMLDataStoreErrorCacheLocation = 8,
    XMLDataStoreErrorCannotSave = 10,
    XMLDataStoreErrorCannotWriteTransaction = 11,
    XMLDataStoreErrorMustReopen = 16,
    // Some of the log cannot be read, and the user has not chosen to write after it.
    XMLDataStoreErrorUnreadableTransactions = 17,
};

#define XMLDataStoreFillError(outError, code, description, suggestion)                                     \
    KZFillError(outError, TQMModelErrorDomain, code,                                                      \
                {{NSLocalizedDescriptionKey, TQMLocalizedString(description)},                            \
                 {NSLocalizedRecoverySuggestionErrorKey, suggestion}})
