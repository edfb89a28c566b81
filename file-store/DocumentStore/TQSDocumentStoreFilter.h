#pragma once
// The top-level items of a document store that a predicate lets through: what a picker shows.
// A set binding mirrors the store's "topLevelItems" into "unfilteredTopLevelItems", and
// "filteredTopLevelItems" changes with it and with the predicate. Main thread only.
#include "foundation/Base/TQObject.h"
#include "foundation/Bindings/TQBinding.h"
#include "platform/Foundation/NSPredicate.h"
#include "platform/Foundation/NSSet.h"

class TQSDocumentStore;

class TQSDocumentStoreFilter : public TQObject {
    VORN_DECLARE_CLASS(TQSDocumentStoreFilter)
public:
    explicit TQSDocumentStoreFilter(TQSDocumentStore* documentStore);
    ~TQSDocumentStoreFilter() override;

    TQSDocumentStore* documentStore() const { return _documentStore; }
    NSSet* unfilteredTopLevelItems() const { return _unfilteredTopLevelItems; }
    void setUnfilteredTopLevelItems(NSSet* items);
    Ref<NSSet> filteredTopLevelItems() const;
    NSPredicate* filterPredicate() const { return _filterPredicate; }
    void setFilterPredicate(NSPredicate* predicate);

private:
    Ref<TQSDocumentStore> _documentStore;
    Ref<TQSetBinding> _setBinding;
    Ref<NSSet> _unfilteredTopLevelItems;
    Ref<NSPredicate> _filterPredicate;
};
