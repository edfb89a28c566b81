/*
 * Builds the errors the document store reports, giving a failure a code together with a
 * description and a suggestion that can be shown to the user. One switch picks the two texts by
 * code, and a shared ending wraps them in the store's own error domain. Cancellation is kept
 * apart: it uses the Cocoa domain and brings no texts.
 */
#include "file-store/DocumentStore/TQSDocumentStoreErrors.h"

#include "platform/Foundation/NSBundle.h"

namespace {

// Without a display name the texts still read as sentences, for example "This application cannot
// open this type of file."
NSString* applicationName() {
    NSString* name = cast<NSString>(NSBundle::mainBundle()->objectForInfoDictionaryKey(NS("CFBundleDisplayName")));
    return name ? name : NS("This application");
}

}  // namespace

// The argument matters only for a taken name, where "report" gives "\"report\" is already taken.";
// the other codes ignore it.
Ref<NSError> TQSDocumentStoreMakeError(TQSDocumentStoreErrorCode code, NSString* argument) {
    Ref<NSString> description;
    Ref<NSString> suggestion;
    switch (code) {
    case TQSDocumentStoreNameTakenError:
        description = NSString::stringWithFormat(NS("\"%@\" is already taken."), argument);
        suggestion = NS("Please choose a different name.");
        break;
    case TQSDocumentStoreCannotOpenFileError:
        description = NS("Unable to open file.");
        suggestion = NSString::stringWithFormat(NS("%@ cannot open this type of file."), applicationName());
        break;
    case TQSDocumentStoreInvalidZipError:
        description = NS("Invalid Zip Archive");
        suggestion = NS("The zip archive must contain a single document.");
        break;
    case TQSDocumentStoreCannotAddError:
        description = NS("Unable to add document.");
        suggestion = NSString::stringWithFormat(NS("%@ does not recognize this kind of file."), applicationName());
        break;
    case TQSDocumentStoreNotDownloadedError:
        description = NS("Cannot move item out of iCloud.");
        suggestion = NS("This item is not fully downloaded and cannot be moved out of iCloud. Tap the document to begin the download.");
        break;
    case TQSDocumentStoreUnresolvedConflictsError:
        description = NS("Cannot move item out of iCloud.");
        suggestion = NS("This item has unresolved conflicts and cannot be moved out of iCloud.");
        break;
    }
    // The file and line recorded are those of this call, the same for every code, and not those of
    // the caller.
    return KZMakeErrorWithUserInfoPairs(nullptr, TQSErrorDomain, code, __FILE__, __LINE__,
                                        {{NSLocalizedDescriptionKey, description},
                                         {NSLocalizedRecoverySuggestionErrorKey, suggestion}});
}

Ref<NSError> TQSDocumentStoreUserCancelledError() {
    return NSError::errorWithDomain_code_userInfo(NSCocoaErrorDomain, NSUserCancelledError, nullptr);
}
