// Saving an editing context: the will-save cycles, validation, and every recorded change
// written in one exclusive transaction, followed by the did-save notification. A failed save
// leaves the file as it was and the context with its changes, so the caller can fix the cause
// and save again.
#include <optional>
#include <vector>

#include "foundation/Base/NSException+KZExtensions.h"
#include "object-database/VYVDatabase.h"
#include "object-database/VYVEditingContext.h"
#include "object-database/VYVEntity+SQL.h"
#include "object-database/VYVErrors.h"
#include "object-database/VYVObject.h"
#include "object-database/VYVObjectSweep.h"
#include "object-database/VYVSaveTransaction.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNotificationCenter.h"

namespace {

// Hooks may process changes, which moves objects between the sets: walk what the set held,
// each member held until its visit is over, passing over those the filter refuses. With values,
// each member's values are fetched ahead of its visit.
template <class Visit, class Wanted>
void forEachMember(NSSet* set, bool withValues, Visit visit, Wanted wanted) {
    if (!set)
        return;
    std::vector<VYVObject*> listed = VYVListMembers(set);
    std::vector<Ref<VYVObject>> members;
    members.reserve(listed.size());
    VYVSweepObjects(
        listed.size(), false, [&](size_t index) { return listed[index]; },
        [&](size_t index) {
            if (wanted(listed[index]))
                members.emplace_back(listed[index]);
        });
    VYVSweepObjects(members, withValues, [&](Ref<VYVObject>& member) {
        visit(member.get());
        member = nullptr;
    });
}

template <class Visit>
void forEachMember(NSSet* set, bool withValues, Visit visit) {
    forEachMember(set, withValues, visit, [](VYVObject*) { return true; });
}

constexpr int maximumWillSaveCycles = 101;

// Lets go of the committed snapshots that the objects hold once a save has made them stale. Each
// snapshot, its entries and the values they release lie apart in memory: a sweep asks for them a
// few objects ahead, in stages.
void releaseCommittedSnapshots(NSSet* objects) {
    if (!objects)
        return;
    std::vector<VYVObject*> listed = VYVListMembers(objects);
    using vyv_sweep::stride;
    const size_t count = listed.size();
    auto entriesAhead = [&](size_t index) -> const std::vector<id>* {
        NSArray* snapshot = index < count ? listed[index]->_heldCommittedSnapshot() : nullptr;
        return snapshot ? &snapshot->objects() : nullptr;
    };
    for (size_t index = 0; index < count; ++index) {
        if (index + 3 * stride < count)
            __builtin_prefetch(listed[index + 3 * stride], 1);
        if (index + 2 * stride < count)
            if (NSArray* snapshot = listed[index + 2 * stride]->_heldCommittedSnapshot())
                __builtin_prefetch(snapshot, 1);
        if (const std::vector<id>* entries = entriesAhead(index + stride))
            for (size_t entry = 0; entry < entries->size(); entry += 64 / sizeof(id))
                __builtin_prefetch(entries->data() + entry);
        if (const std::vector<id>* entries = entriesAhead(index + stride / 2))
            for (const id& value : *entries)
                __builtin_prefetch(value.get(), 1);
        listed[index]->_releaseCommittedSnapshot();
    }
}

}  // namespace

bool VYVEditingContext::saveWithDate_error(NSDate* date, Ref<NSError>* outError) {
    Ref<VYVEditingContext> keepAlive(this);
    _saveDate = date ? Ref<NSDate>(cast<NSDate>(date->copy())) : nullptr;
    bool settled = false;
    try {
        settled = _sendWillSave(outError);
    } catch (...) {
        _saveDate = nullptr;
        throw;
    }
    if (!settled) {
        _saveDate = nullptr;
        return false;
    }
    _isValidatingAndWritingChanges = true;
    VYVSaveTransaction transaction(_database);
    auto end = [&] {
        transaction.rollBackIfOpen();
        _saveDate = nullptr;
        _isValidatingAndWritingChanges = false;
    };
    try {
        // Made before anything is written, so that material updates are judged against the
        // committed snapshots.
        Ref<NSDictionary> userInfo = VYVEditingContextMakeChangeUserInfo(
            this, _processedInsertedObjects, _processedUpdatedObjects, _processedDeletedObjects);
        bool valid = _validateAndWriteInsertsAndUpdates(transaction, outError);
        bool written = valid && transaction.writeDeletions(_processedDeletedObjects);
        if (written && _beforeCommit && !_beforeCommit(userInfo, outError)) {
            end();
            return false;
        }
        if (!written || !transaction.commit()) {
            if (valid && outError)
                *outError = transaction.error();
            end();
            return false;
        }
        adoptSave();
        NSNotificationCenter::defaultCenter()->postNotificationName_object_userInfo(VYVEditingContextDidSaveNotification,
                                                                                    this, userInfo);
    } catch (...) {
        end();
        throw;
    }
    end();
    return true;
}

bool VYVEditingContext::saveWithDate_beforeCommit_error(NSDate* date, BeforeCommit beforeCommit, Ref<NSError>* outError) {
    struct Clear {
        BeforeCommit& handler;
        ~Clear() { handler = nullptr; }
    } clear{_beforeCommit};
    _beforeCommit = std::move(beforeCommit);
    return saveWithDate_error(date, outError);
}

void VYVEditingContext::adoptSave() {
    dropCommittedSnapshots();
    releaseCommittedSnapshots(_processedUpdatedObjects);
    _database->_committedPendingMetadataChanges();
    _database->didSave();
    forEachMember(_processedInsertedObjects, false, [](VYVObject* object) { object->didSave(); });
    _processedInsertedObjects = nullptr;
    forEachMember(_processedUpdatedObjects, false, [](VYVObject* object) { object->didSave(); });
    _processedUpdatedObjects = nullptr;
    Ref<NSMutableSet> deleted = std::move(_processedDeletedObjects);
    forEachMember(deleted, false, [this](VYVObject* object) {
        _unregisterObject(object);
        object->_invalidate();
    });
}

bool VYVEditingContext::_sendWillSave(Ref<NSError>* outError) {
    try {
        processPendingChanges();
        // A hook that began after the last change of a cycle saw every object as it now stands
        // and changed nothing: called again it would do the same. The next cycle passes it over,
        // so that a change made early in a cycle (a new object's dates) does not send the hooks
        // of a large save a second time. Each call is stamped with the changes counted before it.
        std::optional<uint64_t> settledAt;
        auto unsettled = [&](VYVObject* object) { return !settledAt || object->_willSaveChangeCount() != *settledAt; };
        auto send = [this](void (VYVObject::*hook)()) {
            return [this, hook](VYVObject* object) {
                object->_setWillSaveChangeCount(_changeCount);
                (object->*hook)();
            };
        };
        for (int cycle = 0; cycle < maximumWillSaveCycles; ++cycle) {
            {
                FlagScope sending(_isSendingWillSave);
                forEachMember(_processedInsertedObjects, true, send(&VYVObject::willInsert), unsettled);
                forEachMember(_processedUpdatedObjects, true, send(&VYVObject::willUpdate), unsettled);
                forEachMember(_processedDeletedObjects, false, send(&VYVObject::willDelete), unsettled);
            }
            if (!processPendingChanges())
                return true;
            settledAt = _changeCount;
        }
    } catch (const NSException& exception) {
        NSLog(NS("Exception raised while sending -willSave: %@"), exception.reason());
        VYVFillError(outError, VYVSaveError, VYVLocalizedString(NS("Unable to save.")),
                     VYVLocalizedString(NS("Exception raised while sending -willSave: %@")), exception.reason());
        return false;
    }
    VYVFillError(outError, VYVSaveError, VYVLocalizedString(NS("Unable to save.")),
                 VYVLocalizedString(NS("Tried 100 times to settle -willSave, but edits kept being made.")));
    return false;
}

bool VYVEditingContext::_validateAndWriteInsertsAndUpdates(VYVSaveTransaction& transaction, Ref<NSError>* outError) {
    Ref<NSMutableArray> errors = NSMutableArray::array();
    auto visit = [&](VYVObject* object, bool inserted) {
        Ref<NSError> error;
        if (!(inserted ? object->validateForInsert(&error) : object->validateForUpdate(&error)))
            errors->addObject(error);
        else if (errors->count() == 0)
            transaction.write(inserted ? VYVRowWriteKind::insert : VYVRowWriteKind::update, object);
    };
    forEachMember(_processedInsertedObjects, true, [&](VYVObject* object) { visit(object, true); });
    forEachMember(_processedUpdatedObjects, true, [&](VYVObject* object) { visit(object, false); });
    if (errors->count() == 0)
        return true;
    if (errors->count() == 1) {
        if (outError)
            *outError = static_cast<NSError*>(errors->objectAtIndex(0));
        return false;
    }
    KZFillError(outError, VYVErrorDomain, VYVSaveError,
                {{NSLocalizedDescriptionKey, VYVLocalizedString(NS("Unable to save."))},
                 {NSLocalizedFailureReasonErrorKey, VYVLocalizedString(NS("Multiple validation errors occurred while saving."))},
                 {VYVDetailedErrorsKey, errors}});
    return false;
}
