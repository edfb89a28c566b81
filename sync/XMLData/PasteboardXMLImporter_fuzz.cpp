// Pastes arbitrary bytes as pasteboard XML into a store that holds a context and a folder, so
// that references can find existing objects: whatever the bytes, the paste ends with roots or
// nothing, and a paste that fails leaves no inserted object behind.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "model/TQMContainerDescription.h"
#include "model/TQMEditingContext.h"
#include "model/TQMModelKeys.h"
#include "model/TestSupport/TQMTestDataStore.h"
#include "object-database/VYVDatabase.h"
#include "object-database/VYVEntity+VYVEditingContext.h"
#include "sync/XMLData/PasteboardXMLImporter.h"
#include "sync/XMLData/XMLImporter+Removal.h"

namespace {

// The store that all runs share. Any setup step that fails aborts, since runs without a working
// store would test nothing.
struct Store {
    Store() {
        // mkdtemp() writes the directory's final name over the X characters, so the pattern has to
        // be a writable string.
        std::string pattern = "/tmp/vornix-pasteboard-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data()))
            abort();
        Ref<NSString> root = NSString::stringWithUTF8String(pattern);
        owner = make<TQMTestDataStoreOwner>(NSURL::fileURLWithPath(root));
        store = make<TQMTestDataStore>(owner.get());
        if (!store->isUsable() ||
            !store->connectToURL_error(NSURL::fileURLWithPath(root->stringByAppendingString(NS("/cache.db"))), nullptr))
            abort();
        TQMEditingContext* context = store->editingContext();
        // Both objects get the key "e1", so a reference to that identifier can find an object as
        // either entity.
        for (NSString* entityName : {TQMContextEntityName, TQMFolderEntityName}) {
            Ref<VYVObject> existing = VYVEntity_VYVEditingContext::insertNewObjectForEntityForName_inEditingContext_primaryKey(
                entityName, context, NS("e1"));
            existing->setValue_forKey(NS("existing"), TQMNameKey);
        }
        // Saved to the database, so the two objects outlast the context reset that ends each run.
        if (!context->saveWithDate_error(NSDate::dateWithTimeIntervalSinceReferenceDate(1000), nullptr))
            abort();
        configuration = XMLMakeTransactionContentsConfiguration(context->database()->model(), true);
    }
    Ref<TQMTestDataStoreOwner> owner;
    Ref<TQMTestDataStore> store;
    Ref<XMLConfiguration> configuration;
};

}  // namespace

// The store is built on the first call and deliberately kept for the whole process; the context is
// reset after each input instead. The inner block ends the importer's life before that reset.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Store* const shared = new Store;
    TQMEditingContext* context = shared->store->editingContext();
    {
        Ref<PasteboardXMLImporter> importer = make<PasteboardXMLImporter>(
            context, shared->configuration,
            TQMContainerDescription::containerDescriptionWithContainer_entityName(nullptr, TQMTaskEntityName));
        Ref<NSError> error;
        if (!importer->readXMLData_fileURL_error(NSData::dataWithBytes_length(data, NSUIntegerFromSize(size)),
                                                 PasteboardXMLImporter::fileURL(), &error)) {
            // A failed pasteboard read leaves its insertions in the context, and the caller has to
            // remove them. Anything still inserted afterwards aborts, which the fuzzer reports as
            // a crash.
            XMLImporterRemoveInsertedObjects(importer);
            if (context->insertedObjects()->count() != 0)
                abort();
        } else {
            (void)importer->rootObjects();
        }
    }
    context->reset();
    return 0;
}
