#pragma once
// What a store asks of the object that opened it (the application delegate): whether it is the
// default store, the document's URL, the attributes of the files it writes, the undo manager its
// editing context records into, and notices of its connection and long operations.
class NSDictionary;
class NSError;
class NSString;
class NSUndoManager;
class NSURL;
class TQMDataStore;
template <class T>
class Ref;

class TQMDataStoreOwner {
public:
    virtual ~TQMDataStoreOwner() = default;

    virtual bool isDefaultDataStore(TQMDataStore* store) = 0;
    virtual Ref<NSURL> urlForDataStore(TQMDataStore* store) = 0;
    // Asked before the store writes a file of the document; null stops that write.
    virtual Ref<NSDictionary> dataStore_fileAttributesToWriteToURL_exporting_originalContentsURL_error(
        TQMDataStore* store, NSURL* url, bool exporting, NSURL* originalContentsURL, Ref<NSError>* outError) = 0;
    // Asked once per store, while the store is made; the owner keeps the undo manager.
    virtual NSUndoManager* undoManagerForStore(TQMDataStore* store) = 0;
    virtual void dataStoreDidConnect(TQMDataStore* store) = 0;
    virtual void dataStore_startingLongOperation_automaticallyEnds(TQMDataStore* store, NSString* title,
                                                                   bool automaticallyEnds) = 0;
    virtual void dataStoreFinishedLongOperation(TQMDataStore* store) = 0;
};
