#pragma once
// The object database reports into the application's own domain, with SQLite's errors
// underneath in SQLite's domain (code: SQLite's result code).
#include "foundation/Base/KZError.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSString.h"

inline constexpr NSString* VYVErrorDomain = NS("com.tarvelworks.Vornix.iPad");
inline constexpr NSString* VYVSQLiteErrorDomain = NS("org.sqlite.sqlite3");

enum VYVErrorCode : NSInteger {
    VYVModelLoadError = 1,
    VYVConnectionError = 2,
    VYVNotConnectedError = 3,
    VYVSchemaError = 4,
    VYVStatementError = 5,
    VYVExecutionError = 6,
    VYVMetadataError = 7,
    VYVAttributeBindError = 8,
    // A save that could not settle or validate shares its code with the bind failure.
    VYVSaveError = 8,
    VYVFaultError = 9,
    VYVDeleteDeniedError = 10,
    VYVRequiredPropertyError = 11,
    VYVPropertyValueError = 12,
};

// Raised when a fault or a to-many relationship cannot be filled from the database.
inline constexpr NSString* NSObjectInaccessibleException = NS("NSObjectInaccessibleException");

// Fills the error out-parameter with an error of the object database's domain: the description
// and a failure reason made from a format and its arguments, over the error it already holds.
#define VYVFillError(outError, code, description, ...)                                     \
    KZFillError(outError, VYVErrorDomain, code,                                            \
                {{NSLocalizedDescriptionKey, description},                                 \
                 {NSLocalizedFailureReasonErrorKey, NSString::stringWithFormat(__VA_ARGS__)}})

// A text the user may see: its translation in the strings table "TarvelDataObjects", keyed by
// the English text, which is also the fallback.
inline Ref<NSString> VYVLocalizedString(NSString* english) {
    return NSBundle::mainBundle()->localizedStringForKey_value_table(english, english, NS("TarvelDataObjects"));
}
