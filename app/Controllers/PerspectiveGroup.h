#pragma once
// How a perspective's tasks fall into groups: each grouping answers a task's group value, a key
// that names the group across updates, the group's title and the order of the groups. The base
// class puts every task into the one group "All"; the registry finds the grouping of a
// perspective's collation identifier ("context", "project", "due", "start", "completed", "added",
// "modified", "flagged"), or the base grouping for any other.
//
// A task without a value for the grouping's key gets the nil marker as its group value, compared
// by identity.
#include "foundation/Base/TQObject.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSString.h"

class NSDateFormatter;
class TQMTask;

class PerspectiveGroup : public TQObject {
    VORN_DECLARE_CLASS(PerspectiveGroup)
public:
    static PerspectiveGroup* perspectiveGroupForIdentifier(NSString* identifier);
    static NSString* nilMarker();

    virtual id groupValueForTask(TQMTask* task);
    virtual Ref<NSString> persistentIdentifierForGroupValue(NSObject* value);
    virtual Ref<NSString> titleForGroupValue(NSObject* value);
    virtual NSArray* groupSortDescriptors() { return nullptr; }
    // The task key of a grouping by relationship, null for the base grouping.
    virtual NSString* relationshipKey() const { return nullptr; }
};

class PerspectiveRelationshipGroup : public PerspectiveGroup {
    VORN_DECLARE_CLASS(PerspectiveRelationshipGroup)
public:
    PerspectiveRelationshipGroup(NSString* relationshipKey, NSString* nilTitle);

    NSString* relationshipKey() const override { return _relationshipKey; }
    NSString* nilTitle() const { return _nilTitle; }

    id groupValueForTask(TQMTask* task) override;
    Ref<NSString> persistentIdentifierForGroupValue(NSObject* value) override;
    Ref<NSString> titleForGroupValue(NSObject* value) override;
    // The group without value last, then by rank path.
    NSArray* groupSortDescriptors() override;
    Ref<NSMutableDictionary> debugDictionary() override;

protected:
    Ref<NSString> _relationshipKey;
    Ref<NSString> _nilTitle;
    Ref<NSArray> _groupSortDescriptors;
};

// Groups by the day of a date; the group without a date first or last.
class PerspectiveDateGroup : public PerspectiveRelationshipGroup {
    VORN_DECLARE_CLASS(PerspectiveDateGroup)
public:
    PerspectiveDateGroup(NSString* relationshipKey, bool ascending, NSString* nilTitle, bool nilFirst);

    // The full date without time, one formatter for every date group.
    static NSDateFormatter* dateFormatter();

    id groupValueForTask(TQMTask* task) override;
    Ref<NSString> persistentIdentifierForGroupValue(NSObject* value) override;
    Ref<NSString> titleForGroupValue(NSObject* value) override;
    NSArray* groupSortDescriptors() override;

private:
    bool _ascending;
    bool _nilFirst;
};

class PerspectiveBooleanGroup : public PerspectiveRelationshipGroup {
    VORN_DECLARE_CLASS(PerspectiveBooleanGroup)
public:
    PerspectiveBooleanGroup(NSString* relationshipKey, NSString* nilTitle, NSString* yesTitle, NSString* noTitle);

    Ref<NSString> persistentIdentifierForGroupValue(NSObject* value) override;
    Ref<NSString> titleForGroupValue(NSObject* value) override;
    // The group without value last, then true before false.
    NSArray* groupSortDescriptors() override;
    Ref<NSMutableDictionary> debugDictionary() override;

private:
    Ref<NSString> _yesTitle;
    Ref<NSString> _noTitle;
};
