/*
 * Moves aside the barren root files named in an error's user information, logging each move or
 * failure and reporting success in either case.
 */
#include "sync/XMLData/XMLBarrenRootRecovery.h"

#include "file-store/TQSFileManager.h"
#include "file-store/TQSURLFunctions.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "platform/Foundation/NSLog.h"
#include "sync/XMLData/XMLDataErrors.h"
#include "sync/XMLData/XMLTransactionGraph.h"

VORN_DEFINE_CLASS(XMLBarrenRootRecovery, TQErrorRecovery)

Ref<NSString> XMLBarrenRootRecovery::defaultLocalizedRecoveryOption() { return XMLDataLocalizedString(NS("Repair")); }

bool XMLBarrenRootRecovery::attemptRecoveryFromError(NSError* error) {
    NSDictionary* userInfo = error ? error->userInfo() : nullptr;
    auto* roots = userInfo ? cast<NSArray>(userInfo->objectForKey(XMLBarrenRootRecoveryRootsKey)) : nullptr;
    auto* fileManager = userInfo ? cast<TQSFileManager>(userInfo->objectForKey(XMLBarrenRootRecoveryFileManagerKey))
                                 : nullptr;
    // With either entry missing or of another type there is nothing to move, and the answer is
    // still true.
    if (!roots || !fileManager)
        return true;
    // Built once before the loop, so all roots moved by one repair carry the same date in their
    // names.
    Ref<NSString> affix = NSString::stringWithFormat(NS("-barren-root-%@"),
                                                     XMLTransaction::stringForTransactionDate(NSDate::date()));
    for (const id& member : *roots) {
        auto* root = cast<XMLTransaction>(member.get());
        NSURL* url = root ? root->fileInfo()->originalURL() : nullptr;
        // Members that are not transactions, or have no original URL, are passed over without a
        // log line.
        if (!url)
            continue;
        Ref<NSURL> destination = TQSURLWithNameAffix(url, affix, false, false);
        Ref<NSError> moveError;
        // A destination that could not be formed takes the failure branch as well, with no move
        // attempted and no error to print.
        if (destination && fileManager->moveURL_toURL_error(url, destination, &moveError))
            NSLog(NS("XMLBarrenRootRecovery: Moved %@ to %@"), url, destination);
        else
            NSLog(NS("XMLBarrenRootRecovery: Failed to move %@ to %@: %@"), url, destination, toPropertyList(moveError));
    }
    return true;
}
