/*
 * Keeps a copy of a store's top-level items and computes the subset that a predicate accepts. The
 * binding made in the constructor feeds setUnfilteredTopLevelItems, and both setters announce
 * "filteredTopLevelItems" around their change. The filtered set is not stored, so observers must
 * ask for it again after each change.
 */
#include "file-store/DocumentStore/TQSDocumentStoreFilter.h"

#include "file-store/DocumentStore/TQSDocumentStore.h"
#include "file-store/DocumentStore/TQSDocumentStoreItem.h"
#include "platform/Foundation/KeyValueCoding.h"

VORN_DEFINE_CLASS(TQSDocumentStoreFilter, TQObject)

VORN_PROPERTIES(TQSDocumentStoreFilter,
    VORN_PROPERTY(unfilteredTopLevelItems, &TQSDocumentStoreFilter::unfilteredTopLevelItems,
                  &TQSDocumentStoreFilter::setUnfilteredTopLevelItems),
    VORN_READONLY_PROPERTY(filteredTopLevelItems, &TQSDocumentStoreFilter::filteredTopLevelItems),
    VORN_PROPERTY(filterPredicate, &TQSDocumentStoreFilter::filterPredicate, &TQSDocumentStoreFilter::setFilterPredicate))

TQSDocumentStoreFilter::TQSDocumentStoreFilter(TQSDocumentStore* documentStore)
    : _documentStore(documentStore), _filterPredicate(NSPredicate::predicateWithValue(true)) {
    _setBinding = make<TQSetBinding>(documentStore, NS("topLevelItems"), this, NS("unfilteredTopLevelItems"));
    // Fills the set at once, without waiting for the store's next change.
    _setBinding->propagateCurrentValue();
}

TQSDocumentStoreFilter::~TQSDocumentStoreFilter() {
    // Ends the binding while its target still exists.
    _setBinding->invalidate();
}

void TQSDocumentStoreFilter::setUnfilteredTopLevelItems(NSSet* items) {
    if (TQSDocumentStoreObjectsEqual(_unfilteredTopLevelItems.get(), items))
        return;
    // Observers of the filtered set hear every change of what it is made from.
    willChangeValueForKey(NS("unfilteredTopLevelItems"));
    willChangeValueForKey(NS("filteredTopLevelItems"));
    // A copy, so later edits to a mutable set passed in cannot change the items unannounced.
    _unfilteredTopLevelItems = items ? Ref<NSSet>(cast<NSSet>(items->copy())) : nullptr;
    didChangeValueForKey(NS("filteredTopLevelItems"));
    didChangeValueForKey(NS("unfilteredTopLevelItems"));
}

Ref<NSSet> TQSDocumentStoreFilter::filteredTopLevelItems() const {
    // Without a predicate the stored set itself is returned, and without items the answer is null.
    // Otherwise each call evaluates every item again and builds a new set.
    if (!_filterPredicate || !_unfilteredTopLevelItems)
        return _unfilteredTopLevelItems;
    auto filtered = NSMutableSet::set();
    for (const id& item : *_unfilteredTopLevelItems)
        if (_filterPredicate->evaluateWithObject(item.get()))
            filtered->addObject(item.get());
    return filtered;
}

void TQSDocumentStoreFilter::setFilterPredicate(NSPredicate* predicate) {
    // Compared by identity: an equal but separate predicate still counts as a change.
    if (_filterPredicate.get() == predicate)
        return;
    willChangeValueForKey(NS("filteredTopLevelItems"));
    _filterPredicate = predicate;
    didChangeValueForKey(NS("filteredTopLevelItems"));
}
