/*
 * Runs the writes of one save and holds on to its first failure. Rows and the commit both pass
 * through begin(), which opens the transaction on first need and turns callers away after a
 * failure, so later calls cannot replace the first error.
 */
#include "object-database/VYVSaveTransaction.h"

#include <vector>

#include "object-database/VYVDatabase.h"
#include "object-database/VYVObject.h"
#include "object-database/VYVObjectSweep.h"

VYVSaveTransaction::VYVSaveTransaction(VYVDatabase* database)
    : _database(database),
      _inserts(VYVRowWriteKind::insert, database),
      _updates(VYVRowWriteKind::update, database),
      _deletions(VYVRowWriteKind::remove, database) {}

bool VYVSaveTransaction::begin() {
    if (_failed)
        return false;
    if (_open)
        return true;
    _open = _database->_beginTransaction(&_error);
    // A failed metadata write leaves _open set, so rollBackIfOpen() still has a begun transaction
    // to undo.
    _failed = !(_open && _database->_writeMetadataChanges(&_error));
    return !_failed;
}

void VYVSaveTransaction::write(VYVRowWriteKind kind, VYVObject* object) {
    if (!begin())
        return;
    VYVRowWriter& writer = kind == VYVRowWriteKind::insert ? _inserts : kind == VYVRowWriteKind::update ? _updates : _deletions;
    _failed = !writer.write(object, &_error);
}

bool VYVSaveTransaction::writeDeletions(NSSet* objects) {
    if (!objects)
        return !_failed;
    VYVSweepMembers(objects, true, [&](VYVObject* object) { write(VYVRowWriteKind::remove, object); });
    return !_failed;
}

bool VYVSaveTransaction::commit() {
    if (!begin())
        return false;
    _failed = !_database->_commitTransaction(&_error);
    // A failed commit likewise keeps _open set for the rollback.
    if (!_failed)
        _open = false;
    return !_failed;
}

void VYVSaveTransaction::rollBackIfOpen() {
    if (_open)
        _database->_rollbackTransaction(nullptr);
    _open = false;
}
