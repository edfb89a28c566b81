// The comparison of two lists of items by persistent identifier.
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "app/Controllers/TableViewOperation.h"
#include "foundation/Preferences/TQPreferenceWrapper.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSMutableArray.h"

namespace {

// Once read as on, logging stays on for the rest of the run. Main thread only.
bool debugLogging = false;

void readDebugLoggingPreference() {
    if (!debugLogging)
        debugLogging = TQPreferenceWrapper::sharedPreferenceWrapper()->boolForKey(NS("DebugTableViewOperations"));
}

struct IdentifierHash {
    size_t operator()(NSObject* identifier) const { return identifier->hash(); }
};
struct IdentifierEqual {
    bool operator()(NSObject* a, NSObject* b) const { return a == b || a->isEqual(b); }
};
using ItemsByIdentifier = std::unordered_map<NSObject*, NSObject*, IdentifierHash, IdentifierEqual>;

// One list's items with their identifiers, held for the comparison, and the positions of each
// object by identity: (object, position) pairs sorted once, so that indexing a long list makes no
// allocation per item.
struct IndexedItems {
    std::vector<NSObject*> items;
    std::vector<id> identifiers;
    ItemsByIdentifier byIdentifier;
    std::vector<std::pair<NSObject*, NSUInteger>> positionsOfObjects;

    IndexedItems(NSArray* array, NSString* key) {
        if (!array)
            return;
        const size_t count = array->objects().size();
        items.reserve(count);
        identifiers.reserve(count);
        byIdentifier.reserve(count);
        positionsOfObjects.reserve(count);
        for (const id& item : array->objects()) {
            NSUInteger position = NSUIntegerFromSize(items.size());
            items.push_back(item.get());
            identifiers.push_back(item->valueForKey(key));
            if (NSObject* identifier = identifiers.back().get())
                byIdentifier[identifier] = item.get();
            positionsOfObjects.emplace_back(item.get(), position);
        }
        std::sort(positionsOfObjects.begin(), positionsOfObjects.end());
    }

    NSUInteger count() const { return NSUIntegerFromSize(items.size()); }

    NSObject* itemForIdentifier(NSObject* identifier) const {
        if (!identifier)
            return nullptr;
        auto found = byIdentifier.find(identifier);
        return found == byIdentifier.end() ? nullptr : found->second;
    }

    // The first position at or after `start` that holds this very object, or NSNotFound.
    NSUInteger positionOfObject(NSObject* object, NSUInteger start) const {
        auto found = std::lower_bound(positionsOfObjects.begin(), positionsOfObjects.end(), std::make_pair(object, start));
        return found == positionsOfObjects.end() || found->first != object ? static_cast<NSUInteger>(NSNotFound)
                                                                            : found->second;
    }
};

}  // namespace

bool TableViewOperation::debugLoggingEnabled() { return debugLogging; }

Ref<NSArray> TableViewOperation::
    tableViewOperationsForPreviousItems_currentItems_persistentIdentifierKey_numberOfPreviousItems_numberOfCurrentItems_outAnimation_inAnimation(
        NSArray* previousItems, NSArray* currentItems, NSString* persistentIdentifierKey, NSUInteger numberOfPreviousItems,
        NSUInteger numberOfCurrentItems, UITableViewRowAnimation outAnimation, UITableViewRowAnimation inAnimation) {
    readDebugLoggingPreference();
    IndexedItems previous(previousItems, persistentIdentifierKey);
    IndexedItems current(currentItems, persistentIdentifierKey);
    std::vector<id> refreshes;
    std::vector<id> others;

    if (previous.count() == 0 && numberOfPreviousItems > 0)
        others.push_back(TableViewDeleteOperation::deleteOperationWithIndexSet_animation(
            NSIndexSet::indexSetWithIndexesInRange(NSMakeRange(0, numberOfPreviousItems)), outAnimation));

    // Walking back from the end, a previous item survives only when its current counterpart
    // (this very object) stands before every survivor found so far; otherwise it is deleted and,
    // if it is still current, inserted again at its new place.
    Ref<NSMutableIndexSet> deleted = NSMutableIndexSet::indexSet();
    NSUInteger survivorCount = previous.count();
    NSUInteger limit = current.count();
    for (NSUInteger i = previous.count(); i-- > 0;) {
        NSObject* identifier = previous.identifiers[i].get();
        NSObject* counterpart = current.itemForIdentifier(identifier);
        NSUInteger position = counterpart ? current.positionOfObject(counterpart, 0) : static_cast<NSUInteger>(NSNotFound);
        if (position < limit) {
            limit = position;
            continue;
        }
        deleted->addIndex(i);
        --survivorCount;
        if (identifier)
            previous.byIdentifier.erase(identifier);
    }
    if (deleted->count() > 0)
        others.push_back(TableViewDeleteOperation::deleteOperationWithIndexSet_animation(deleted, outAnimation));

    NSUInteger searchStart = 0;
    for (NSUInteger j = 0; j < current.count(); ++j) {
        NSObject* survivor = previous.itemForIdentifier(current.identifiers[j].get());
        NSUInteger position = survivor ? previous.positionOfObject(survivor, searchStart) : static_cast<NSUInteger>(NSNotFound);
        if (position == static_cast<NSUInteger>(NSNotFound)) {
            others.push_back(TableViewInsertOperation::insertOperationWithIndexSet_animation(
                NSIndexSet::indexSetWithIndex(j), inAnimation));
            continue;
        }
        refreshes.push_back(
            TableViewRefreshOperation::refreshOperationWithPreviousIndex_currentIndex_previousItem_currentItem_outAnimation_inAnimation(
                position, j, survivor, current.items[j], outAnimation, inAnimation));
        searchStart = position + 1;
    }

    if (survivorCount > current.count())
        others.push_back(TableViewDeleteOperation::deleteOperationWithIndexSet_animation(
            NSIndexSet::indexSetWithIndexesInRange(NSMakeRange(current.count(), survivorCount - current.count())),
            outAnimation));
    if (current.count() == 0)
        for (NSUInteger j = 0; j < numberOfCurrentItems; ++j)
            others.push_back(TableViewInsertOperation::insertOperationWithIndexSet_animation(
                NSIndexSet::indexSetWithIndex(j), UITableViewRowAnimationFade));

    std::vector<id> operations(refreshes.rbegin(), refreshes.rend());
    operations.insert(operations.end(), std::make_move_iterator(others.begin()), std::make_move_iterator(others.end()));
    Ref<NSArray> result = make<NSArray>(std::move(operations));
    if (debugLogging)
        NSLog(NS("DebugTableViewOperations: operations = %@"), result.get());
    return result;
}
