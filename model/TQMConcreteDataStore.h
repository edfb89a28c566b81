#pragma once
// What a concrete store adds to the abstract one, and what the abstract store and the model ask
// it: the owner it keeps without owning, its document configuration, and whether it compresses
// the transactions it writes.
#include "platform/Foundation/NSError.h"

class NSString;
class TQMDataStoreConfiguration;
class TQMDataStoreOwner;
class YJUnzipArchive;

class TQMConcreteDataStore {
public:
    virtual ~TQMConcreteDataStore() = default;

    virtual TQMDataStoreOwner* owner() = 0;
    virtual TQMDataStoreConfiguration* configuration() = 0;
    virtual bool compressesTransactions() = 0;
    // The zip of the document's transaction of that name; null with the error when it cannot be
    // opened. A store that keeps no transactions opens none.
    virtual Ref<YJUnzipArchive> unzipArchiveForTransactionNamed_error(NSString* name, Ref<NSError>* outError);
};
