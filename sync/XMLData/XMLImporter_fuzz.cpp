// Reads arbitrary bytes as a contents document from another device into an editing context:
// whatever the bytes, the read ends with true or an error, never a crash.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "model/TQMEditingContext.h"
#include "model/TestSupport/TQMTestDataStore.h"
#include "object-database/VYVDatabase.h"
#include "sync/XMLData/XMLImporter.h"

namespace {

// Holds what the runs share: a store on disk in a fresh temporary directory and the configuration
// made from that store's model. A failed setup step aborts the process, so no input is read
// against a half-made store.
struct Store {
    Store() {
        std::string pattern = "/tmp/vornix-contents-fuzz-XXXXXX";
        // mkdtemp fills in the trailing X characters in place, so the string must be writable and
        // the root path may be taken from it only afterwards.
        if (!mkdtemp(pattern.data()))
            abort();
        Ref<NSString> root = NSString::stringWithUTF8String(pattern);
        owner = make<TQMTestDataStoreOwner>(NSURL::fileURLWithPath(root));
        store = make<TQMTestDataStore>(owner.get());
        if (!store->isUsable() ||
            !store->connectToURL_error(NSURL::fileURLWithPath(root->stringByAppendingString(NS("/cache.db"))), nullptr))
            abort();
        configuration = XMLMakeTransactionContentsConfiguration(store->editingContext()->database()->model(), true);
    }
    Ref<TQMTestDataStoreOwner> owner;
    Ref<TQMTestDataStore> store;
    Ref<XMLConfiguration> configuration;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Made on the first call and never deleted, so later inputs reuse it without paying for the
    // setup again.
    static Store* const shared = new Store;
    TQMEditingContext* context = shared->store->editingContext();
    {
        // The inner block ends the life of this importer handle and of the error before the
        // context they may refer to is reset.
        Ref<TransactionXMLImporter> importer =
            make<TransactionXMLImporter>(context, shared->configuration, NS("fuzz.zip"));
        Ref<NSError> error;
        (void)importer->readXMLData_fileURL_error(NSData::dataWithBytes_length(data, NSUIntegerFromSize(size)),
                                                  nullptr, &error);
    }
    // Clears the shared context, so that what one input inserted does not meet the next.
    context->reset();
    return 0;
}
