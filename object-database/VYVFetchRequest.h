#pragma once
// What to fetch: the objects of an entity that match a predicate (all of them without one), in
// the order of the sort descriptors, and why, for the SQL log.
#include "foundation/Base/TQObject.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSPredicate.h"

class VYVEntity;

class VYVFetchRequest : public TQObject {
    VORN_DECLARE_CLASS(VYVFetchRequest)
public:
    ~VYVFetchRequest() override;
    VYVEntity* entity() const { return _entity; }
    void setEntity(VYVEntity* entity);
    NSPredicate* predicate() const { return _predicate; }
    void setPredicate(NSPredicate* predicate) { _predicate = predicate; }
    NSArray* sortDescriptors() const { return _sortDescriptors; }
    void setSortDescriptors(NSArray* sortDescriptors) { _sortDescriptors = sortDescriptors; }
    NSString* reason() const { return _reason; }
    // Keeps a copy.
    void setReason(NSString* reason);

    Ref<NSMutableDictionary> debugDictionary() override;

private:
    Ref<VYVEntity> _entity;
    Ref<NSPredicate> _predicate;
    Ref<NSArray> _sortDescriptors;
    Ref<NSString> _reason;
};
