// Opening the database, for now: the application has no database yet, so the launch shows the
// first-run screen, and "Start without sync" only takes the first-run screen away. The store
// owner's questions answer as for no store; quick entry is offered while nothing is open.
#include "app/Classes/AppController.h"

#include <filesystem>

#include "app/Classes/QuickEntryEditor.h"
#include "sync/XMLData/XMLDataStore.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSUndoManager.h"
#include "platform/Foundation/NSURL.h"

namespace {

NSUndoManager* sharedUndoManager() {
    static NSUndoManager* const undo = immortal(make<NSUndoManager>());
    return undo;
}

}  // namespace

bool AppController::localDataStoreExists() {
    std::error_code ignored;
    return std::filesystem::exists(localDataStorePath()->UTF8String(), ignored);
}

void AppController::_backgroundCreateDataStoreFromPath(NSString*) {}

void AppController::createLocalDataStore() {}

bool AppController::isDefaultDataStore(TQMDataStore*) { return true; }
Ref<NSURL> AppController::urlForDataStore(TQMDataStore*) { return _dataStoreURL; }
Ref<NSDictionary> AppController::dataStore_fileAttributesToWriteToURL_exporting_originalContentsURL_error(
    TQMDataStore*, NSURL*, bool, NSURL*, Ref<NSError>*) {
    return NSDictionary::dictionary();
}
NSUndoManager* AppController::undoManagerForStore(TQMDataStore*) { return sharedUndoManager(); }
void AppController::dataStoreDidConnect(TQMDataStore*) {}
void AppController::dataStore_startingLongOperation_automaticallyEnds(TQMDataStore*, NSString*, bool) {}
void AppController::dataStoreFinishedLongOperation(TQMDataStore*) {}

bool AppController::canShowQuickEntry() { return !_quickEntry; }

void AppController::showQuickEntry() {
    if (_quickEntry)
        return;
    _quickEntry = QuickEntryEditor::quickEntryEditor();
    _quickEntry->setUsesNameEditFieldAsInitialFirstResponder(true);
    _quickEntry->presentEditorAnimated(false);
}
