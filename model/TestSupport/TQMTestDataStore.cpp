/*
 * Points the main bundle at the source tree's resources, answers what a store asks of its owner,
 * and sets the test store up. The constructor puts the bundle in place before it initializes the
 * store, because the model's resources are looked up there.
 */
#include "model/TestSupport/TQMTestDataStore.h"

#include <mutex>

#include "foundation/XML/TQXMLWhitespaceBehavior.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSDictionary.h"

void TQMUseSourceTreeResources() {
    static std::once_flag once;
    std::call_once(once, [] {
        NSBundle::setMainBundle(NSBundle::bundleWithPath(NS(VORNIX_SOURCE_DIR "/resources")));
    });
}

Ref<NSDictionary> TQMTestDataStoreOwner::dataStore_fileAttributesToWriteToURL_exporting_originalContentsURL_error(
    TQMDataStore*, NSURL*, bool, NSURL*, Ref<NSError>*) {
    return NSDictionary::dictionary();
}

NSUndoManager* TQMTestDataStoreOwner::undoManagerForStore(TQMDataStore*) {
    // Counts each request, not each manager: three calls give a count of 3 and the same manager.
    ++_undoManagerRequests;
    if (!_undoManager)
        _undoManager = make<NSUndoManager>();
    return _undoManager;
}

TQMTestDataStore::TQMTestDataStore(TQMDataStoreOwner* owner, Class* liveFetchClass) : _nonretained_owner(owner) {
    TQMUseSourceTreeResources();
    _usable = initWithOwner_liveFetchClass(owner, liveFetchClass);
}

TQXMLWhitespaceBehavior* TQMTestDataStore::whitespaceBehavior() {
    // The reference is leaked on purpose, so the borrowed pointer stays valid until the process
    // ends.
    static TQXMLWhitespaceBehavior* const preserve =
        make<TQXMLWhitespaceBehavior>(TQXMLWhitespaceBehaviorTypePreserve).leakRef();
    return preserve;
}

TQXMLWhitespaceBehavior* TQMTestDataStore::compressedWhitespaceBehavior() {
    return TQXMLWhitespaceBehavior::ignoreWhitespaceBehavior();
}
