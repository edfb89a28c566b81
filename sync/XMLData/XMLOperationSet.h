#pragma once
// The changes of one save as the log records them: the objects inserted, materially updated and
// deleted, each mapped to the object that stands for it in XML. Immutable once made; sets made
// from two saves compose into the set of both.
#include "foundation/Base/KZObject.h"
#include "platform/Foundation/NSSet.h"
#include "sync/XMLData/XMLExporter.h"

class XMLOperationSet : public KZObject {
    VORN_DECLARE_CLASS(XMLOperationSet)
public:
    // No objects: every object is a reference.
    static Ref<XMLOperationSet> emptySet();
    // Maps each object for writing (a project's info stands as its task); an object both inserted
    // and updated after mapping already existed, so it counts as updated only. Any set may be null.
    static Ref<XMLOperationSet> initWithInsertedObjects_updatedObjects_deletedObjects(NSSet* inserted, NSSet* updated,
                                                                                     NSSet* deleted);
    // Keeps the three sets as given.
    static Ref<XMLOperationSet> _initWithInsertedObjects_updatedObjects_deletedObjects(NSSet* inserted, NSSet* updated,
                                                                                      NSSet* deleted);

    NSSet* insertedObjects() const { return _insertedObjects; }
    NSSet* updatedObjects() const { return _updatedObjects; }
    NSSet* deletedObjects() const { return _deletedObjects; }
    bool hasChanges() const;
    Ref<NSMutableSet> copyAllObjects() const;
    // Insert, update, delete in that order of precedence; reference for an object in no set.
    int32_t operationForObject(NSObject* object) const;
    // This set followed by the later one; this set itself for null.
    Ref<XMLOperationSet> operationSetByAppendingOperations(XMLOperationSet* later);

    Ref<NSMutableDictionary> debugDictionary() override;

private:
    Ref<NSSet> _insertedObjects;
    Ref<NSSet> _updatedObjects;
    Ref<NSSet> _deletedObjects;
};
