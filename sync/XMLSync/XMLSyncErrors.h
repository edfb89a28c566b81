#pragma once
// Error codes of the sync run, the client files and the replace operations, in the transaction
// store's domain (XMLDataErrors.h).
#include "sync/XMLData/XMLDataErrors.h"

enum XMLSyncErrorCode : NSInteger {
    XMLSyncErrorCannotCopy = 22,
    // The desync errors, which lead to the question which copy to keep.
    XMLSyncErrorLocalReset = 30,
    XMLSyncErrorRemoteReset = 31,
    XMLSyncErrorUnrelatedDatabases = 32,
    XMLSyncErrorNoCommonHistory = 33,
    XMLSyncErrorCannotSynchronize = 34,
    XMLSyncErrorIntegrationDeferred = 35,
    XMLSyncErrorNoDatabase = 39,
};

// Whether the error is the file store's WebDAV answer with the status (404: the file is gone).
bool XMLSyncIsDAVStatusError(NSError* error, NSInteger status);
