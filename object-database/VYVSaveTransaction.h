#pragma once
// The writing half of a save: one exclusive transaction holding the database's pending metadata
// and the rows of the saved objects. It begins when the first row is to be written, so that a
// save whose first object is invalid takes no lock. After its first failure it writes nothing
// more and keeps that failure's error; a save that does not commit rolls it back.
#include "object-database/VYVEntity+SQL.h"
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSSet.h"

class VYVDatabase;
class VYVObject;

class VYVSaveTransaction {
public:
    explicit VYVSaveTransaction(VYVDatabase* database);
    VYVSaveTransaction(const VYVSaveTransaction&) = delete;
    VYVSaveTransaction& operator=(const VYVSaveTransaction&) = delete;

    // Writes the object's row; does nothing once something failed.
    void write(VYVRowWriteKind kind, VYVObject* object);
    // Writes the deletion of each member; false once something failed.
    [[nodiscard]] bool writeDeletions(NSSet* objects);
    // Commits what was written, the metadata alone when no row was; false once something failed.
    [[nodiscard]] bool commit();
    void rollBackIfOpen();
    // Why the first failure failed.
    NSError* error() const { return _error; }

private:
    bool begin();

    VYVDatabase* _database;
    VYVRowWriter _inserts;
    VYVRowWriter _updates;
    VYVRowWriter _deletions;
    bool _open = false;
    bool _failed = false;
    Ref<NSError> _error;
};
