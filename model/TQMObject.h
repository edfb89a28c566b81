#pragma once
// The base class of the task model's persistent objects. It asks the editing context for summary
// updates, remembers whether the last save deleted it, and carries the class operations that
// every model class answers: its derived and non-date-modifying property names, the statuses an
// editor may offer, and which keys it manages.
#include "object-database/VYVObject.h"

class Class;
class NSArray;

// The class operations of the model classes. Each class level derives its operations from its
// superclass's, calls the inherited operation first and then adds or removes its own names.
class TQMObjectClassOperations : public VYVObjectClassOperations {
public:
    // The statuses an editor offers for the class's objects: every status unless narrowed.
    virtual NSArray* allowedStatuses();
    // The shared list "active", "inactive", "done", "dropped".
    static NSArray* allStatuses();

    // The model operations of the class or its nearest superclass; null for a class outside the
    // model.
    static TQMObjectClassOperations* forClass(Class* cls);
};

class TQMObject : public VYVObject {
    VORN_DECLARE_CLASS(TQMObject)
public:
    // Deleted, deleted by the save under way or the last one, invalid, or without a context.
    bool hasBeenDeletedOrInvalidated();
    // False while inserted; else whether the last save deleted the object, which outlives the
    // deletion state that the save clears.
    bool lastSaveWasDeletion();
    // Queues the object for the summary pass before the next save, unless it is gone. The reason
    // is a label for debugging.
    void needsSummaryUpdate(NSString* reason);
    // The database setting of that name, through the context's setting wrapper.
    id valueForSetting(NSString* name);

    // The key-value validation of the key, which may replace the value; true unless a class
    // validates the key and refuses.
    [[nodiscard]] virtual bool validateValue_forKey_error(id* value, NSString* key, Ref<NSError>* outError);

    // Brings the object's derived values up to date; called by the summary pass.
    virtual void updateSummaries();
    // Called after the object was read from a document; asks for a summary update.
    virtual void awakeFromUnarchive();
    // Whether the object answers the key as a property of the model.
    virtual bool hasManagedProperty(NSString* name);

    void willSave() override;

private:
    bool _lastSaveWasDeletion = false;
};
