// The comparison of two lists of items by persistent identifier.
#include <cstdint>
#include <iterator>
#include <vector>

#include "app/Controllers/TableViewOperation.h"
#include "foundation/Preferences/TQPreferenceWrapper.h"
#include "platform/Foundation/FlatHashIndex.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/ObjectBlock.h"

namespace {

// Once read as on, logging stays on for the rest of the run. Main thread only.
bool debugLogging = false;

void readDebugLoggingPreference() {
    if (!debugLogging)
        debugLogging = TQPreferenceWrapper::sharedPreferenceWrapper()->boolForKey(NS("DebugTableViewOperations"));
}

constexpr NSUInteger none = static_cast<NSUInteger>(NSNotFound);

// One list's items indexed by identifier in one flat table, so that indexing a long list makes no
// allocation per item. As in a map from identifier to item, an identifier names the last item
// that has it; the index answers that item's places in the list, which are one place unless an
// item stands in the list more than once.
class IndexedItems {
    struct Entry {
        NSObject* identifier;
        // The last item with the identifier, and the first position that holds it.
        NSObject* item;
        NSUInteger first;
        bool erased = false;
    };

    auto matching(NSObject* identifier) const {
        return [this, identifier](uint32_t entry) {
            NSObject* known = _entries[entry].identifier;
            return known == identifier || known->isEqual(identifier);
        };
    }

public:
    static constexpr uint32_t noEntry = FlatHashIndex::notFound;

    explicit IndexedItems(const IdentifiedItems& read) : _read(read) {
        const NSUInteger count = read.count();
        _entryAt.reserve(count);
        _entries.reserve(count);
        _index.reserve(count);
        bool repeats = false;
        for (NSUInteger position = 0; position < count; ++position) {
            NSObject* identifier = read.identifier(position);
            if (!identifier) {
                _entryAt.push_back(noEntry);
                continue;
            }
            auto [entry, added] = _index.findOrInsert(read.hash(position), uint32_t(_entries.size()), matching(identifier));
            if (added) {
                _entries.push_back(Entry{identifier, read.item(position), position});
            } else {
                _entries[entry].item = read.item(position);
                repeats = true;
            }
            _entryAt.push_back(entry);
        }
        if (repeats)
            linkPlacesOfRepeatedItems();
    }

    NSUInteger count() const { return _read.count(); }
    NSObject* item(NSUInteger position) const { return _read.item(position); }
    NSObject* identifier(NSUInteger position) const { return _read.identifier(position); }
    uint32_t hash(NSUInteger position) const { return _read.hash(position); }

    // The entry of an identifier equal to the other list's identifier with that hash, or noEntry
    // (also once it is erased).
    uint32_t entryFor(NSObject* identifier, uint32_t hash) const {
        if (!identifier)
            return noEntry;
        const uint32_t entry = _index.find(hash, matching(identifier));
        return entry != noEntry && !_entries[entry].erased ? entry : noEntry;
    }
    // The entry of the identifier at the position.
    uint32_t entryAt(NSUInteger position) const { return _entryAt[position]; }
    NSObject* itemOfEntry(uint32_t entry) const { return _entries[entry].item; }
    // Forgets an identifier, as taking it out of a map would.
    void erase(uint32_t entry) { _entries[entry].erased = true; }

    // The first position at or after `start` that holds the entry's item, or none.
    NSUInteger placeOfEntry(uint32_t entry, NSUInteger start) const {
        NSUInteger position = _entries[entry].first;
        while (position != none && position < start)
            position = _nextPlace.empty() ? none : _nextPlace[position];
        return position;
    }

private:
    // Where an identifier repeats, its entry names the last item that has it: the places of that
    // item are chained from its first one.
    void linkPlacesOfRepeatedItems() {
        _nextPlace.assign(count(), none);
        std::vector<NSUInteger> last(_entries.size(), none);
        for (Entry& entry : _entries)
            entry.first = none;
        for (NSUInteger position = 0; position < count(); ++position) {
            const uint32_t index = _entryAt[position];
            if (index == noEntry || _read.item(position) != _entries[index].item)
                continue;
            if (last[index] == none)
                _entries[index].first = position;
            else
                _nextPlace[last[index]] = position;
            last[index] = position;
        }
    }

    const IdentifiedItems& _read;
    std::vector<uint32_t> _entryAt;
    std::vector<Entry> _entries;
    std::vector<NSUInteger> _nextPlace;
    FlatHashIndex _index;
};

// Refreshes come one per row that stays, made and dropped together: they share heap blocks.
ObjectBlock refreshBlock() {
    constexpr size_t room = ObjectBlock::roomFor(sizeof(TableViewRefreshOperation));
    return ObjectBlock(16 * room, ObjectBlock::maximumCapacity / room * room);
}

}  // namespace

bool TableViewOperation::debugLoggingEnabled() { return debugLogging; }

Ref<NSArray> TableViewOperation::
    tableViewOperationsForPreviousItems_currentItems_persistentIdentifierKey_numberOfPreviousItems_numberOfCurrentItems_outAnimation_inAnimation(
        NSArray* previousItems, NSArray* currentItems, NSString* persistentIdentifierKey, NSUInteger numberOfPreviousItems,
        NSUInteger numberOfCurrentItems, UITableViewRowAnimation outAnimation, UITableViewRowAnimation inAnimation) {
    return tableViewOperationsForIdentifiedItems(IdentifiedItems(previousItems, persistentIdentifierKey),
                                                 IdentifiedItems(currentItems, persistentIdentifierKey),
                                                 numberOfPreviousItems, numberOfCurrentItems, outAnimation, inAnimation,
                                                 true);
}

Ref<NSArray> TableViewOperation::tableViewOperationsForIdentifiedItems(const IdentifiedItems& previousItems,
                                                                       const IdentifiedItems& currentItems,
                                                                       NSUInteger numberOfPreviousItems,
                                                                       NSUInteger numberOfCurrentItems,
                                                                       UITableViewRowAnimation outAnimation,
                                                                       UITableViewRowAnimation inAnimation,
                                                                       bool withRefreshes) {
    readDebugLoggingPreference();
    IndexedItems previous(previousItems);
    IndexedItems current(currentItems);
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
        const uint32_t counterpart = current.entryFor(previous.identifier(i), previous.hash(i));
        const NSUInteger position = counterpart == IndexedItems::noEntry ? none : current.placeOfEntry(counterpart, 0);
        if (position < limit) {
            limit = position;
            continue;
        }
        deleted->addIndex(i);
        --survivorCount;
        if (previous.identifier(i))
            previous.erase(previous.entryAt(i));
    }
    if (deleted->count() > 0)
        others.push_back(TableViewDeleteOperation::deleteOperationWithIndexSet_animation(deleted, outAnimation));

    ObjectBlock block = refreshBlock();
    NSUInteger searchStart = 0;
    for (NSUInteger j = 0; j < current.count(); ++j) {
        const uint32_t survivor = previous.entryFor(current.identifier(j), current.hash(j));
        const NSUInteger position = survivor == IndexedItems::noEntry ? none : previous.placeOfEntry(survivor, searchStart);
        if (position == none) {
            others.push_back(TableViewInsertOperation::insertOperationWithIndexSet_animation(
                NSIndexSet::indexSetWithIndex(j), inAnimation));
            continue;
        }
        if (withRefreshes) {
            Ref<TableViewRefreshOperation> refresh = block.make<TableViewRefreshOperation>();
            refresh->setIndexes_items_animations(position, j, previous.itemOfEntry(survivor), current.item(j),
                                                 outAnimation, inAnimation);
            refreshes.push_back(std::move(refresh));
        }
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

    std::vector<id> operations(std::make_move_iterator(refreshes.rbegin()), std::make_move_iterator(refreshes.rend()));
    operations.insert(operations.end(), std::make_move_iterator(others.begin()), std::make_move_iterator(others.end()));
    Ref<NSArray> result = make<NSArray>(std::move(operations));
    if (debugLogging)
        NSLog(NS("DebugTableViewOperations: operations = %@"), result.get());
    return result;
}
