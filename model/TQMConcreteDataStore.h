#pragma once
// What a concrete store adds to the abstract one, and what the abstract store and the model ask
// it: the owner it keeps without owning, its document configuration, and whether it compresses
// the transactions it writes.
class TQMDataStoreConfiguration;
class TQMDataStoreOwner;

class TQMConcreteDataStore {
public:
    virtual ~TQMConcreteDataStore() = default;

    virtual TQMDataStoreOwner* owner() = 0;
    virtual TQMDataStoreConfiguration* configuration() = 0;
    virtual bool compressesTransactions() = 0;
};
