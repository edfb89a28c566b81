#pragma once
// The transaction store reports in its own domain. Its texts are English and are looked up,
// English text as the key, in the strings table "XMLData" of the main bundle.
#include "foundation/Base/KZError.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSString.h"

inline constexpr NSString* XMLDataErrorDomain = NS("com.tarvelworks.Vornix.XMLData.ErrorDomain");

enum XMLDataErrorCode : NSInteger {
    XMLDataErrorCannotArchive = 1,
    XMLDataErrorCannotRead = 2,
    XMLDataErrorCannotWrite = 3,
    XMLDataErrorEntityMismatch = 4,
    XMLDataErrorOldFormatTransaction = 5,
    XMLDataErrorUnreadableDocument = 7,
    XMLDataErrorBadTransactionDate = 9,
    XMLDataErrorTransactionNotInTraversal = 10,
    XMLDataErrorUnknownElement = 14,
    XMLDataErrorNonStringPrimaryKey = 15,
    XMLDataErrorDeleteOfMissingObject = 38,
};

inline Ref<NSString> XMLDataLocalizedString(NSString* english) {
    return NSBundle::mainBundle()->localizedStringForKey_value_table(english, english, NS("XMLData"));
}

// Fills an error of the domain with a localized description and recovery suggestion (either may be
// null), over whatever the out-parameter holds.
#define XMLDataFillError(outError, code, description, suggestion)                                        \
    KZFillError(outError, XMLDataErrorDomain, code,                                                      \
                {{NSLocalizedDescriptionKey, XMLDataLocalizedStringOrNull(description)},                   \
                 {NSLocalizedRecoverySuggestionErrorKey, XMLDataLocalizedStringOrNull(suggestion)}})

inline id XMLDataLocalizedStringOrNull(NSString* english) {
    return english ? id(XMLDataLocalizedString(english)) : id();
}
