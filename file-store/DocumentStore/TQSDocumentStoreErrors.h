#pragma once
// The document store's errors, which continue the file managers' codes in their domain.
// Descriptions and suggestions are the English texts of the strings table "TarvelFileStore".
#include "file-store/TQSErrors.h"

enum TQSDocumentStoreErrorCode : NSInteger {
    TQSDocumentStoreNameTakenError = 8,
    TQSDocumentStoreCannotOpenFileError = 9,
    TQSDocumentStoreInvalidZipError = 10,
    TQSDocumentStoreCannotAddError = 11,
    TQSDocumentStoreNotDownloadedError = 13,
    TQSDocumentStoreUnresolvedConflictsError = 14,
};

// The error of that code; the argument fills the description of code 8 (the taken base name).
Ref<NSError> TQSDocumentStoreMakeError(TQSDocumentStoreErrorCode code, NSString* argument = nullptr);
// The platform's user-cancelled error.
Ref<NSError> TQSDocumentStoreUserCancelledError();
