#pragma once
// The connection between one model and one SQLite file: opening and closing it with the object
// database's settings, the schema of a new file, the SQL functions the predicates call, the
// metadata table (saved with the next save), the transaction statements, the statement cache
// and primary keys for new objects. Used by one thread at a time and handed over whole.
#include <cstdint>

#include "foundation/Base/TQObject.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSURL.h"

struct sqlite3;
class NSPredicate;
class VYVEntity;
class VYVModel;
class VYVRelationship;
class VYVSQLStatement;

// Posted (object: the database) after every successful connect and disconnect.
inline constexpr NSString* VYVDatabaseConnectedURLChanged = NS("VYVDatabaseConnectedURLChanged");
inline constexpr NSString* VYVMetadataTableName = NS("VYVMetadata");

// Long enough for another process's save of a whole rebuilt cache, short enough that a file held
// for good is reported rather than waited on without end.
inline constexpr double VYVDatabaseDefaultBusyTimeout = 10.0;

// The process-wide SQL-log switch: the preference "VYVLogSQL", read once.
bool VYVSQLLoggingOn();

class VYVDatabase : public TQObject {
    VORN_DECLARE_CLASS(VYVDatabase)
public:
    // Disconnected, with an empty statement cache.
    explicit VYVDatabase(VYVModel* model);
    // A database still connected is disconnected; a failure is logged.
    ~VYVDatabase() override;

    VYVModel* model() const { return _model; }
    NSURL* connectedURL() const { return _connectedURL; }
    bool isFreshlyCreated() const { return _isFreshlyCreated; }

    // Opens the file (creating it with the schema when missing, else loading its metadata).
    [[nodiscard]] bool connectToURL_error(NSURL* url, Ref<NSError>* outError);
    // How long a statement waits for another connection (another process) to let go of the
    // file before it fails with SQLite's busy error; VYVDatabaseDefaultBusyTimeout unless set.
    // Applies at once to a connected database.
    void setBusyTimeout(double seconds);
    double busyTimeout() const { return _busyTimeout; }
    bool disconnect(Ref<NSError>* outError);
    // Called by the editing context after every successful save.
    void didSave() { _isFreshlyCreated = false; }

    Ref<NSDictionary> committedMetadata() const;
    // The pending value, else the saved one; null for a pending removal or an unknown key.
    NSObject* metadataForKey(NSString* key) const;
    // Records a change for the next save (null records a removal); nothing when the value equals
    // the current one.
    void setMetadata_forKey(NSObject* value, NSString* key);
    // Deletes the key's row at once, outside any save; the saved dictionary in memory keeps the
    // old value until the next connect.
    [[nodiscard]] bool deleteCommittedMetadataForKey_error(NSString* key, Ref<NSError>* outError);
    // Counts the saved rows of the entity that match the predicate (all without one).
    [[nodiscard]] bool fetchCommittedRowCount_fromEntity_matchingPredicate_error(uint64_t* outCount, VYVEntity* entity,
                                                                   NSPredicate* predicate, Ref<NSError>* outError);
    // Runs one statement to its end, ignoring its rows.
    [[nodiscard]] bool executeSQLWithoutResults_error(NSString* sql, Ref<NSError>* outError);
    // The same with the values bound to the statement's "?" slots in order, as predicate
    // constants are; values from outside must come this way, never inside the text.
    [[nodiscard]]
    bool executeSQLWithoutResults_bindings_error(NSString* sql, NSArray* bindings, Ref<NSError>* outError);

    // For the editing context and the statement layer.
    sqlite3* _sqlite() const { return _sqliteHandle; }
    Ref<NSString> _generatePrimaryKeyForEntity(VYVEntity* entity);
    bool _beginTransaction(Ref<NSError>* outError);
    bool _commitTransaction(Ref<NSError>* outError);
    bool _rollbackTransaction(Ref<NSError>* outError);
    // Writes the pending metadata inside the open transaction: values as binary property lists,
    // removals as deletes.
    bool _writeMetadataChanges(Ref<NSError>* outError);
    void _committedPendingMetadataChanges();
    void _discardPendingMetadataChanges() { _pendingMetadataChanges = nullptr; }
    // Keys are statement-key strings, or a relationship itself (by identity).
    VYVSQLStatement* _cachedStatementForKey(NSObject* key) const;
    void _setCachedStatement_forKey(VYVSQLStatement* statement, NSObject* key);
    // The cached select of the destination primary keys whose inverse foreign key equals the
    // value bound to slot 1.
    [[nodiscard]] Ref<VYVSQLStatement> _queryForDestinationPrimaryKeysByDestinationForeignKeyStatement_error(
        VYVRelationship* relationship, Ref<NSError>* outError);
    // Creates the schema; a file that another connection set up meanwhile is read instead
    // (outMadeByAnother).
    bool _setupNewDatabase(bool* outMadeByAnother, Ref<NSError>* outError);
    bool _populateCachedMetadata(Ref<NSError>* outError);
    bool _disconnectWithoutNotifying(Ref<NSError>* outError);

    Ref<NSMutableDictionary> debugDictionary() override;

private:
    bool runCachedStatement(Ref<VYVSQLStatement>& statement, NSString* sql, Ref<NSError>* outError);
    bool vacuumIfAsked(Ref<NSError>* outError);

    Ref<VYVModel> _model;
    Ref<NSURL> _connectedURL;
    sqlite3* _sqliteHandle = nullptr;
    Ref<VYVSQLStatement> _beginTransactionStatement;
    Ref<VYVSQLStatement> _commitTransactionStatement;
    Ref<VYVSQLStatement> _metadataInsertStatement;
    Ref<NSMutableDictionary> _cachedStatements = NSMutableDictionary::dictionary();
    Ref<NSMutableDictionary> _committedMetadata;
    Ref<NSMutableDictionary> _pendingMetadataChanges;
    bool _isFreshlyCreated = false;
    double _busyTimeout = VYVDatabaseDefaultBusyTimeout;
};
