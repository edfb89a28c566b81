/*
 * Gives stores that keep no transactions their answer: whatever the name, the lookup fails with a
 * no-such-file error quoting it and returns null.
 */
#include "model/TQMConcreteDataStore.h"

#include "file-store/Zip/YJUnzipArchive.h"
#include "model/TQMErrors.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSString.h"

Ref<YJUnzipArchive> TQMConcreteDataStore::unzipArchiveForTransactionNamed_error(NSString* name, Ref<NSError>* outError) {
    KZFillError(outError, NSCocoaErrorDomain, NSFileReadNoSuchFileError,
                {{NSLocalizedDescriptionKey, NSString::stringWithFormat(NS("No transaction named %@."), name)}});
    return nullptr;
}
