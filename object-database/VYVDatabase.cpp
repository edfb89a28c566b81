#include "object-database/VYVDatabase.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "foundation/Base/NSError+KZExtensions.h"
#include "foundation/XML/TQXMLIdentifier.h"
#include "object-database/VYVAttribute.h"
#include "object-database/VYVEntity.h"
#include "object-database/VYVErrors.h"
#include "object-database/VYVModel+SQL.h"
#include "object-database/VYVPredicateBuilding.h"
#include "object-database/VYVRelationship.h"
#include "object-database/VYVSQL.h"
#include "object-database/VYVSQLFunctions.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/FileSystemError.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSNull.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/NSPropertyListSerialization.h"
#include "platform/Foundation/NSUserDefaults.h"

VORN_DEFINE_CLASS(VYVDatabase, TQObject)

namespace {

// Read once, the first time the class is used, and never again in the life of the process.
struct Settings {
    bool logSQL;
    bool asynchronousWrites;
    bool keepTemporaryStoreInMemory;
    bool vacuumOnDisconnect;
};

const Settings& settings() {
    // A local static is initialised once even when threads race for it, so all databases of the
    // process share the same values.
    static const Settings shared = [] {
        NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
        return Settings{defaults->boolForKey(NS("VYVLogSQL")), defaults->boolForKey(NS("VYVAsynchronousWrites")),
                        defaults->boolForKey(NS("VYVKeepTemporaryStoreInMemory")),
                        defaults->boolForKey(NS("VYVVacuumOnDisconnect"))};
    }();
    return shared;
}

// Borrows the dictionary for the length of one stepping call; _populateCachedMetadata passes it
// through the callback's void pointer.
struct MetadataRows {
    NSMutableDictionary* metadata;
};

// Every path returns true: a row with a null column, an unusable key or an undecodable value is
// left out of the metadata instead of failing the connect.
bool readMetadataRow(sqlite3*, VYVSQLStatement* statement, void* context, Ref<NSError>*) {
    sqlite3_stmt* handle = statement->_statement();
    if (sqlite3_column_type(handle, 0) == SQLITE_NULL || sqlite3_column_type(handle, 1) == SQLITE_NULL)
        return true;
    // The text is fetched before its byte count, the order SQLite asks for, since fetching may
    // convert the column and change its length.
    const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(handle, 0));
    Ref<NSString> key =
        NSString::stringWithUTF8String(std::string_view(keyText, static_cast<size_t>(sqlite3_column_bytes(handle, 0))));
    if (!key)
        return true;
    // The blob belongs to SQLite and is valid only until the statement moves on, so the value is
    // decoded within this call.
    const void* bytes = sqlite3_column_blob(handle, 1);
    Ref<NSData> data = NSData::dataWithBytes_length(bytes, static_cast<NSUInteger>(sqlite3_column_bytes(handle, 1)));
    Ref<NSError> error;
    id value = NSPropertyListSerialization::propertyListWithData_options_format_error(data, 0, nullptr, &error);
    if (!value) {
        NSLog(NS("Unable to archive plist for metadata key '%@': %@"), key, error->localizedDescription());
        return true;
    }
    static_cast<MetadataRows*>(context)->metadata->setObject_forKey(value, key);
    return true;
}

}  // namespace

bool VYVSQLLoggingOn() { return settings().logSQL; }

// Calling settings() here fixes the user defaults no later than the first database made; changing
// them before connecting has no effect.
VYVDatabase::VYVDatabase(VYVModel* model) : _model(model) { settings(); }

VYVDatabase::~VYVDatabase() {
    if (!_sqliteHandle)
        return;
    // No notification: the database is going away and cannot be handed to observers.
    Ref<NSString> url = _connectedURL->absoluteString();
    Ref<NSError> error;
    // A failed vacuum is logged and the connection is closed all the same, whereas disconnect()
    // stops there and stays connected.
    if (!vacuumIfAsked(&error))
        NSLog(NS("Error disconnecting from '%@': %@"), url, toPropertyList(error));
    // Cleared so that the second message cannot show the vacuum's error.
    error = nullptr;
    if (!_disconnectWithoutNotifying(&error))
        NSLog(NS("Error disconnecting from '%@': %@"), url, toPropertyList(error));
}

bool VYVDatabase::connectToURL_error(NSURL* url, Ref<NSError>* outError) {
    NSString* absolute = url->absoluteString();
    if (VYVSQLLoggingOn())
        NSLog(NS("Connecting to %@"), absolute);
    // One object holds one connection at a time; to change files, disconnect first.
    if (_sqliteHandle) {
        VYVFillError(outError, VYVConnectionError, NS("Unable to connect to database."),
                     NS("Cannot connect to '%@' since the database is already connected to '%@'."), absolute,
                     _connectedURL->absoluteString());
        return false;
    }
    std::string path = url->path() ? url->path()->UTF8String() : std::string();
    // An empty file is one that another process has only just opened: it is made here unless
    // that process makes it first (_setupNewDatabase looks again under the lock).
    struct stat info {};
    // Decides below between reading the metadata and making the schema. A file of zero bytes
    // counts as not existing.
    bool existed = ::stat(path.c_str(), &info) == 0 && info.st_size > 0;
    sqlite3* handle = nullptr;
    // Without SQLite's own mutex: a database is used by one thread at a time and handed over
    // whole with its editing context, so a lock taken at every call would guard nothing.
    int result = sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
    if (result != SQLITE_OK) {
        // The error is made from the handle, so this has to come before the close. SQLite usually
        // gives a handle even when opening fails, and it must be closed too.
        VYVMakeSQLiteError(outError, result, handle);
        sqlite3_close(handle);
        // A file SQLite cannot make is retried read-only, and the error tells what that retry met
        // (no file): whether the folder takes a new file tells the cause, a read-only disk or a
        // refused permission. A folder that is not there is no condition of the machine.
        Ref<NSString> folder = stringByDeletingLastPathComponent(url->path());
        // The order of the tests matters: stat leaves ENOENT in errno when the file is missing,
        // then access replaces it with the folder's own problem, which the last test reads. With a
        // read-only disk that is EROFS; with a missing folder it is ENOENT, and the SQLite error
        // stays.
        if (outError && ::stat(path.c_str(), &info) != 0 && errno == ENOENT &&
            ::access(folder->UTF8String().c_str(), W_OK | X_OK) != 0 &&
            (errno == EACCES || errno == EROFS || errno == EPERM))
            *outError = NSFileSystemError(errno, folder, true);
        VYVFillError(outError, VYVConnectionError, NS("Unable to open database."), NS("Cannot open database at '%@'."),
                     absolute);
        return false;
    }
    _sqliteHandle = handle;
    _connectedURL = url;
    _committedMetadata = NSMutableDictionary::dictionary();
    // Another process saving to the same file holds it for the length of its save: every
    // statement, the first reads of the file included, waits for it rather than failing at once.
    setBusyTimeout(_busyTimeout);

    // The first failure ends the chain. With synchronous off SQLite does not wait for the disk, so
    // a power cut can damage the file. auto_vacuum comes before the schema because SQLite lets it
    // be chosen freely only while the database has no tables.
    if (!executeSQLWithoutResults_error(settings().asynchronousWrites ? NS("PRAGMA synchronous = off")
                                                                      : NS("PRAGMA synchronous = normal"),
                                        outError) ||
        (settings().keepTemporaryStoreInMemory && !executeSQLWithoutResults_error(NS("PRAGMA temp_store = memory"), outError)) ||
        !executeSQLWithoutResults_error(NS("PRAGMA auto_vacuum = none"), outError) ||
        !VYVRegisterSQLFunctions(handle, outError)) {
        // Connecting again must stay possible.
        _disconnectWithoutNotifying(nullptr);
        return false;
    }

    bool madeByAnother = false;
    // Both branches are negated, so the condition is true when the chosen step failed.
    if (existed ? !_populateCachedMetadata(outError) : !_setupNewDatabase(&madeByAnother, outError)) {
        _disconnectWithoutNotifying(nullptr);
        if (!existed && !madeByAnother)
            unlink(path.c_str());
        return false;
    }
    // Posted last, so observers meet a database whose schema and metadata are ready.
    NSNotificationCenter::defaultCenter()->postNotificationName_object(VYVDatabaseConnectedURLChanged, this);
    return true;
}

// The value is remembered while disconnected and applied at the next connect. SQLite takes whole
// milliseconds: 2.5 becomes 2500, and anything below 0.001 becomes 0, which turns waiting off.
void VYVDatabase::setBusyTimeout(double seconds) {
    _busyTimeout = seconds;
    if (_sqliteHandle)
        sqlite3_busy_timeout(_sqliteHandle, static_cast<int>(seconds * 1000));
}

// Having nothing to do counts as success, also when not connected; disconnect() then goes on to
// the step that reports the missing connection.
bool VYVDatabase::vacuumIfAsked(Ref<NSError>* outError) {
    return !settings().vacuumOnDisconnect || !_sqliteHandle || executeSQLWithoutResults_error(NS("VACUUM"), outError);
}

bool VYVDatabase::disconnect(Ref<NSError>* outError) {
    // If the vacuum fails, the connection stays open and no notification is posted.
    if (!vacuumIfAsked(outError) || !_disconnectWithoutNotifying(outError))
        return false;
    NSNotificationCenter::defaultCenter()->postNotificationName_object(VYVDatabaseConnectedURLChanged, this);
    return true;
}

bool VYVDatabase::_disconnectWithoutNotifying(Ref<NSError>* outError) {
    if (!_sqliteHandle) {
        VYVFillError(outError, VYVNotConnectedError, NS("Error disconnecting from database."),
                     NS("Attempted to disconnect while not connected."));
        return false;
    }
    // Keeps the URL for the error message below after the member is cleared.
    Ref<NSURL> url = _connectedURL;
    if (VYVSQLLoggingOn())
        NSLog(NS("Disconnecting from %@"), url->absoluteString());
    _connectedURL = nullptr;
    // The members are visited by address so that they can be set to null. runCachedStatement
    // prepares a statement only when its slot is null, so one left behind would be run against the
    // next connection.
    for (Ref<VYVSQLStatement>* statement :
         {&_beginTransactionStatement, &_commitTransactionStatement, &_metadataInsertStatement}) {
        if (*statement)
            (*statement)->invalidate();
        *statement = nullptr;
    }
    // sqlite3_close refuses with SQLITE_BUSY while prepared statements remain, so these go before
    // it. Emptying the dictionary keeps later lookups from finding a statement of the old
    // connection.
    for (const auto& entry : *_cachedStatements)
        static_cast<VYVSQLStatement*>(entry.value.get())->invalidate();
    _cachedStatements->removeAllObjects();

    int result = sqlite3_close(_sqliteHandle);
    if (result != SQLITE_OK) {
        VYVMakeSQLiteError(outError, result, _sqliteHandle);
        _sqliteHandle = nullptr;
        VYVFillError(outError, VYVConnectionError, NS("Unable to disconnect from database."),
                     NS("Cannot disconnect from database at '%@'."), url->absoluteString());
        return false;
    }
    _sqliteHandle = nullptr;
    // Metadata changes that were not saved are lost here; the committed values are read anew at
    // the next connect.
    _pendingMetadataChanges = nullptr;
    _committedMetadata = nullptr;
    return true;
}

// Succeeds in two ways: this connection made the schema, or another process had made it and its
// metadata was read. In the second case _isFreshlyCreated is left alone.
bool VYVDatabase::_setupNewDatabase(bool* outMadeByAnother, Ref<NSError>* outError) {
    auto create = NSString::stringWithFormat(NS("CREATE TABLE %@ (%@ VARCHAR NOT NULL PRIMARY KEY, %@ BLOB NOT NULL)"),
                                             VYVMetadataTableName, NS("key"), NS("value"));
    // One transaction for the whole schema: each statement on its own would flush the file once.
    if (!_beginTransaction(outError))
        return false;
    // Another process may have made the file between our look for it and our lock: its schema
    // stands, and this connection reads it as it would any existing file.
    Ref<VYVSQLStatement> lookup = make<VYVSQLStatement>()->initWithDatabase_sql_error(
        this, NS("SELECT count(*) FROM sqlite_master"), outError);
    // sqlite_master has a row for each table and index, so a count above zero means that a schema
    // is already there.
    auto readCount = [](sqlite3*, VYVSQLStatement* row, void* context, Ref<NSError>*) {
        *static_cast<bool*>(context) = sqlite3_column_int64(row->_statement(), 0) > 0;
        return true;
    };
    bool madeByAnother = false;
    bool looked = lookup && VYVStepStatement(_sqliteHandle, lookup, readCount, &madeByAnother, outError);
    if (lookup)
        lookup->invalidate();
    // Nothing has been written yet, so the rollback only gives up the exclusive lock. It gets no
    // error pointer, which keeps the error of a failed lookup for the caller.
    if (!looked || madeByAnother) {
        _rollbackTransaction(nullptr);
        *outMadeByAnother = madeByAnother;
        return looked && _populateCachedMetadata(outError);
    }
    // The metadata table, the model's tables and the commit stand or fall together; after a
    // failure the rollback leaves no half-made schema.
    if (!executeSQLWithoutResults_error(create, outError) || !_createSchemaInDatabase_error(_model.get(), this, outError) ||
        !_commitTransaction(outError)) {
        _rollbackTransaction(nullptr);
        return false;
    }
    _isFreshlyCreated = true;
    return true;
}

bool VYVDatabase::_populateCachedMetadata(Ref<NSError>* outError) {
    auto sql = NSString::stringWithFormat(NS("select %@, %@ from %@"), NS("key"), NS("value"), VYVMetadataTableName);
    Ref<VYVSQLStatement> statement = make<VYVSQLStatement>()->initWithDatabase_sql_error(this, sql, outError);
    if (!statement)
        return false;
    // Rows are added to the dictionary that connectToURL_error has just made, so that must exist
    // before this is called.
    MetadataRows rows{_committedMetadata};
    bool read = VYVStepStatement(_sqliteHandle, statement, readMetadataRow, &rows, outError);
    statement->invalidate();
    return read;
}

Ref<NSDictionary> VYVDatabase::committedMetadata() const {
    // The caller gets a copy, which later saves do not change; null while disconnected.
    return _committedMetadata ? Ref<NSDictionary>(static_cast<NSDictionary*>(_committedMetadata->copy().get())) : nullptr;
}

NSObject* VYVDatabase::metadataForKey(NSString* key) const {
    // A pending NSNull marks a removal. With "a" committed as 1 and NSNull pending for it, the
    // answer is null and not 1.
    if (NSObject* pending = _pendingMetadataChanges ? _pendingMetadataChanges->objectForKey(key) : nullptr)
        return pending == NSNull::null() ? nullptr : pending;
    return _committedMetadata ? _committedMetadata->objectForKey(key) : nullptr;
}

void VYVDatabase::setMetadata_forKey(NSObject* value, NSString* key) {
    // Compared with the value as seen now, pending changes included. With 1 committed and 2
    // pending, setting 1 is still recorded, since it has to replace the 2; setting 2 again does
    // nothing.
    NSObject* current = metadataForKey(key);
    bool removal = !value || value == NSNull::null();
    if (value == current || (removal && !current) || (!removal && value->isEqual(current)))
        return;
    if (!_pendingMetadataChanges)
        _pendingMetadataChanges = NSMutableDictionary::dictionary();
    _pendingMetadataChanges->setObject_forKey(removal ? NSNull::null() : value, key);
}

// Deletes only the row. The cached value stays until _committedPendingMetadataChanges removes it,
// so a rollback leaves cache and file in agreement.
bool VYVDatabase::deleteCommittedMetadataForKey_error(NSString* key, Ref<NSError>* outError) {
    auto sql = NSString::stringWithFormat(NS("DELETE FROM %@ WHERE %@ = ?"), VYVMetadataTableName, NS("key"));
    return executeSQLWithoutResults_bindings_error(sql, NSArray::arrayWithObject(key), outError);
}

// The count is written by the row callback, so when preparing fails outCount keeps its old value:
// test the result before using it.
bool VYVDatabase::fetchCommittedRowCount_fromEntity_matchingPredicate_error(uint64_t* outCount, VYVEntity* entity,
                                                                           NSPredicate* predicate,
                                                                           Ref<NSError>* outError) {
    Ref<VYVSQLStatement> statement =
        make<VYVSQLStatement>()->initRowCountFromEntity_database_predicate_error(entity, this, predicate, outError);
    if (!statement)
        return false;
    auto readCount = [](sqlite3*, VYVSQLStatement* row, void* context, Ref<NSError>*) {
        *static_cast<uint64_t*>(context) = static_cast<uint64_t>(sqlite3_column_int64(row->_statement(), 0));
        return true;
    };
    bool counted = VYVStepStatement(_sqliteHandle, statement, readCount, outCount, outError);
    statement->invalidate();
    return counted;
}

bool VYVDatabase::executeSQLWithoutResults_error(NSString* sql, Ref<NSError>* outError) {
    return executeSQLWithoutResults_bindings_error(sql, nullptr, outError);
}

bool VYVDatabase::executeSQLWithoutResults_bindings_error(NSString* sql, NSArray* bindings, Ref<NSError>* outError) {
    Ref<VYVSQLStatement> statement = make<VYVSQLStatement>()->initWithDatabase_sql_error(this, sql, outError);
    if (!statement)
        return false;
    bool ran = true;
    // SQLite numbers its parameters from 1.
    int slot = 1;
    for (const id& value : bindings ? bindings->objects() : std::vector<id>()) {
        // The first value that cannot be bound ends the loop, and the statement is then not run
        // but still invalidated.
        if (!(ran = VYVBindConstantToSlot(statement, _sqliteHandle, value, slot++, outError)))
            break;
    }
    ran = ran && VYVStepStatementDiscardingRows(_sqliteHandle, statement, outError);
    statement->invalidate();
    return ran;
}

// Keys can be made up only for string primary keys; for another type the result is null.
Ref<NSString> VYVDatabase::_generatePrimaryKeyForEntity(VYVEntity* entity) {
    if (entity->primaryKeyAttribute()->type() != VYVAttributeTypeString)
        return nullptr;
    return TQXMLCreateRandomIdentifier();
}

// Takes the member by reference and fills it on first use. If preparing fails it stays null, so
// the next call tries again.
bool VYVDatabase::runCachedStatement(Ref<VYVSQLStatement>& statement, NSString* sql, Ref<NSError>* outError) {
    if (!statement)
        statement = make<VYVSQLStatement>()->initWithDatabase_sql_error(this, sql, outError);
    return statement && VYVStepStatementDiscardingRows(_sqliteHandle, statement, outError);
}

bool VYVDatabase::_beginTransaction(Ref<NSError>* outError) {
    // EXCLUSIVE takes the lock at the start, so waiting for another process happens here and not
    // halfway through the writes.
    return runCachedStatement(_beginTransactionStatement, NS("BEGIN EXCLUSIVE"), outError);
}

bool VYVDatabase::_commitTransaction(Ref<NSError>* outError) {
    // Leaves the pending metadata as it is; _committedPendingMetadataChanges is the step that
    // moves it over.
    return runCachedStatement(_commitTransactionStatement, NS("COMMIT"), outError);
}

// Pending metadata survives a rollback and can be written by a later save.
bool VYVDatabase::_rollbackTransaction(Ref<NSError>* outError) {
    return executeSQLWithoutResults_error(NS("ROLLBACK"), outError);
}

// Runs within the caller's transaction and does not clear the pending changes, because until the
// commit succeeds they may still be undone.
bool VYVDatabase::_writeMetadataChanges(Ref<NSError>* outError) {
    if (!_pendingMetadataChanges || _pendingMetadataChanges->count() == 0)
        return true;
    if (!_metadataInsertStatement) {
        // The key is the table's primary key, so REPLACE covers new and changed values alike.
        auto sql = NSString::stringWithFormat(NS("INSERT OR REPLACE INTO %@ VALUES (?, ?)"), VYVMetadataTableName);
        _metadataInsertStatement = make<VYVSQLStatement>()->initWithDatabase_sql_error(this, sql, outError);
        if (!_metadataInsertStatement)
            return false;
    }
    // SQLite refuses to bind to a statement that was stepped and not reset, and this one is kept
    // from earlier saves.
    sqlite3_reset(_metadataInsertStatement->_statement());
    for (const auto& entry : *_pendingMetadataChanges) {
        auto* key = static_cast<NSString*>(entry.key.get());
        // A removal is a delete in the same transaction, so it is saved or undone with the rest.
        if (entry.value == NSNull::null()) {
            if (!deleteCommittedMetadataForKey_error(key, outError))
                return false;
            continue;
        }
        // A value that is no property list is found out only here, not when it is set, and it
        // fails the whole write.
        Ref<NSError> plistError;
        Ref<NSData> data = NSPropertyListSerialization::dataWithPropertyList_format_options_error(
            entry.value, NSPropertyListBinaryFormat_v1_0, 0, &plistError);
        if (!data) {
            VYVFillError(outError, VYVMetadataError, NS("Unable to save metadata to database."),
                         NS("Failed to convert '%@' to a property list data: %@."), entry.value,
                         plistError->localizedDescription());
            return false;
        }
        if (!VYVBindStringToSlot(_sqliteHandle, _metadataInsertStatement, 1, key, outError) ||
            !VYVBindDataToSlot(_sqliteHandle, _metadataInsertStatement, 2, data, outError) ||
            !VYVStepStatementDiscardingRows(_sqliteHandle, _metadataInsertStatement, outError))
            return false;
    }
    return true;
}

// Call only after the commit succeeded: it makes the cache match the rows just written. A pending
// NSNull removes the key, so the marker never enters the committed values.
void VYVDatabase::_committedPendingMetadataChanges() {
    if (!_pendingMetadataChanges)
        return;
    for (const auto& entry : *_pendingMetadataChanges) {
        if (entry.value == NSNull::null())
            _committedMetadata->removeObjectForKey(entry.key);
        else
            _committedMetadata->setObject_forKey(entry.value, entry.key);
    }
    _pendingMetadataChanges = nullptr;
}

// Null when there is no entry. The pointer is borrowed, and the statement is no longer usable
// after a disconnect.
VYVSQLStatement* VYVDatabase::_cachedStatementForKey(NSObject* key) const {
    return static_cast<VYVSQLStatement*>(_cachedStatements->objectForKey(key));
}

void VYVDatabase::_setCachedStatement_forKey(VYVSQLStatement* statement, NSObject* key) {
    // From here on disconnecting invalidates the statement along with the other cached ones.
    _cachedStatements->setObject_forKey(statement, key);
}

// Selects the keys of the destination rows whose inverse relationship points at a given key. It is
// prepared once for each relationship, which is also its cache key.
Ref<VYVSQLStatement> VYVDatabase::_queryForDestinationPrimaryKeysByDestinationForeignKeyStatement_error(
    VYVRelationship* relationship, Ref<NSError>* outError) {
    if (VYVSQLStatement* statement = _cachedStatementForKey(relationship))
        return statement;
    VYVEntity* destination = relationship->destinationEntity();
    // The foreign key is compared with a key, so the inverse is followed by its destination's key.
    VYVRelationship* inverse = relationship->inverseRelationship();
    // With an inverse named "context" whose destination's key is "persistentIdentifier", this
    // gives "context.persistentIdentifier".
    Ref<NSString> foreignKey = NSString::stringWithFormat(NS("%@.%@"), inverse->name(),
                                                          inverse->destinationEntity()->primaryKeyAttribute()->name());
    // The constant only gives the predicate its shape. One statement serves all calls for the
    // relationship, so the wanted key must be bound before stepping.
    Ref<VYVSQLStatement> statement = make<VYVSQLStatement>()->initSelectProperties_fromEntity_database_predicate_error(
        NSArray::arrayWithObject(destination->primaryKeyAttribute()), destination, this,
        VYVKeyPathEqualToValue(foreignKey, NS("something")), outError);
    // A failure is not cached, so the next call prepares again.
    if (statement)
        _setCachedStatement_forKey(statement, relationship);
    return statement;
}

Ref<NSMutableDictionary> VYVDatabase::debugDictionary() {
    Ref<NSMutableDictionary> dictionary = TQObject::debugDictionary();
    dictionary->setValue_forKey(_connectedURL, NS("connectedURL"));
    dictionary->setValue_forKey(NSNumber::numberWithBool(_isFreshlyCreated), NS("isFreshlyCreated"));
    return dictionary;
}
