/*
 * Decides how tasks are divided into groups. A caller looks up a grouping by identifier, asks it
 * for a task's group value, and hands that value back to get the group's key, title and order.
 * Tasks without a value share one marker string, which is recognized by its address, so the very
 * object from nilMarker has to be passed around. The groupings are made once and shared by all
 * callers.
 */
#include "app/Controllers/PerspectiveGroup.h"

#include "app/Classes/AppLocalizedString.h"
#include "model/NSDate+TQMExtensions.h"
#include "model/TQMNilMarkerSortDescriptor.h"
#include "model/TQMTask.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSDateFormatter.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSSortDescriptor.h"

VORN_DEFINE_CLASS(PerspectiveGroup, TQObject)
VORN_DEFINE_CLASS(PerspectiveRelationshipGroup, PerspectiveGroup)
VORN_DEFINE_CLASS(PerspectiveDateGroup, PerspectiveRelationshipGroup)
VORN_DEFINE_CLASS(PerspectiveBooleanGroup, PerspectiveRelationshipGroup)

namespace {

// Takes its own copy, so a mutable string changed later by the caller can't alter the grouping.
Ref<NSString> copied(NSString* string) { return string ? cast<NSString>(string->copy()) : nullptr; }

Ref<NSString> identifierOf(NSObject* value) {
    return value ? cast<NSString>(value->valueForKey(NS("persistentIdentifier")).get()) : nullptr;
}

// Made on first use and kept for the program's life.
NSDictionary* registry() {
    // The static is filled on the first lookup, and the titles are localized at that moment and
    // not again. The dictionary's keys are the identifiers callers pass in, while the first
    // argument of each grouping is the task property it reads: "project" reads
    // containingProjectInfo.
    static NSDictionary* const groups = [] {
        Ref<NSMutableDictionary> made = NSMutableDictionary::dictionary();
        auto relationship = [](NSString* key, NSString* nilTitle) {
            return make<PerspectiveRelationshipGroup>(key, AppLocalizedString(nilTitle).get());
        };
        // With ascending the earliest day comes first, as for due and start; the other three put
        // the latest day first. Only "start" sets nilFirst, which puts tasks without a start date
        // at the top.
        auto date = [](NSString* key, bool ascending, NSString* nilTitle, bool nilFirst) {
            return make<PerspectiveDateGroup>(key, ascending, AppLocalizedString(nilTitle).get(), nilFirst);
        };
        made->setObject_forKey(relationship(NS("context"), NS("No Context")), NS("context"));
        made->setObject_forKey(relationship(NS("containingProjectInfo"), NS("No Project")), NS("project"));
        made->setObject_forKey(date(NS("effectiveDateDue"), true, NS("No Due Date"), false), NS("due"));
        made->setObject_forKey(date(NS("effectiveDateToStart"), true, NS("No Start Date"), true), NS("start"));
        made->setObject_forKey(date(NS("dateCompleted"), false, NS("No Completion Date"), false), NS("completed"));
        made->setObject_forKey(date(NS("dateAdded"), false, NS("No Date Added"), false), NS("added"));
        made->setObject_forKey(date(NS("dateModified"), false, NS("No Modification Date"), false), NS("modified"));
        // There is no title for a missing flag, so titleForGroupValue gives null for the marker
        // and the caller has to supply one.
        made->setObject_forKey(make<PerspectiveBooleanGroup>(NS("effectiveFlagged"), nullptr,
                                                             AppLocalizedString(NS("Flagged")).get(),
                                                             AppLocalizedString(NS("Unflagged")).get()),
                               NS("flagged"));
        return immortal(Ref<NSDictionary>(made));
    }();
    return groups;
}

// Kept outside the registry, as it has no identifier of its own: it is what a failed lookup falls
// back to.
PerspectiveGroup* defaultGroup() {
    static PerspectiveGroup* const group = immortal(make<PerspectiveGroup>());
    return group;
}

// The nil marker (ascending: last), then the values by the key (without one, the values themselves).
Ref<NSArray> markerThen(bool markerAscending, NSString* key, bool ascending) {
    // The order of the two matters. The first descriptor alone places the marker, and the second
    // is only asked about ties, so the marker string isn't compared with a date or a number.
    return NSArray::arrayWithObjects(
        {TQMNilMarkerSortDescriptor::initWithNilMarker_ascending(PerspectiveGroup::nilMarker(), markerAscending),
         NSSortDescriptor::sortDescriptorWithKey_ascending(key, ascending)});
}

}  // namespace

// The base grouping: one group for every task.

NSString* PerspectiveGroup::nilMarker() {
    static NSString* const marker = immortal(NSString::stringWithString(NS("nil-marker")));
    return marker;
}

// Never returns null: a null or unknown identifier gives the grouping that puts all tasks in one
// group.
PerspectiveGroup* PerspectiveGroup::perspectiveGroupForIdentifier(NSString* identifier) {
    auto* found = identifier ? cast<PerspectiveGroup>(registry()->objectForKey(identifier)) : nullptr;
    return found ? found : defaultGroup();
}

// The same string serves as value and as key, so every task lands in one group.
id PerspectiveGroup::groupValueForTask(TQMTask*) { return NS("All"); }

Ref<NSString> PerspectiveGroup::persistentIdentifierForGroupValue(NSObject* value) { return cast<NSString>(value); }

Ref<NSString> PerspectiveGroup::titleForGroupValue(NSObject*) { return nullptr; }

// Groups by a relationship.

PerspectiveRelationshipGroup::PerspectiveRelationshipGroup(NSString* relationshipKey, NSString* nilTitle)
    : _relationshipKey(copied(relationshipKey)), _nilTitle(copied(nilTitle)) {}

// Reads the property by its key, so one class serves for contexts and projects alike.
id PerspectiveRelationshipGroup::groupValueForTask(TQMTask* task) {
    id value = task->valueForKey(_relationshipKey);
    return value ? value : id(nilMarker());
}

// Gives null for a related object that has no identifier. A caller has to expect this; the
// perspective list leaves such tasks out.
Ref<NSString> PerspectiveRelationshipGroup::persistentIdentifierForGroupValue(NSObject* value) {
    return value == nilMarker() ? Ref<NSString>(nilMarker()) : identifierOf(value);
}

Ref<NSString> PerspectiveRelationshipGroup::titleForGroupValue(NSObject* value) {
    if (value == nilMarker())
        return _nilTitle;
    return cast<NSString>(value->valueForKey(NS("hierarchicalName")).get());
}

// One array serves all relationship groupings, since none of its parts depends on the object:
// related objects by rankPath, then the group without one.
NSArray* PerspectiveRelationshipGroup::groupSortDescriptors() {
    static NSArray* const descriptors = immortal(markerThen(true, NS("rankPath"), true));
    return descriptors;
}

// Null fields are skipped, because a dictionary can't hold null.
Ref<NSMutableDictionary> PerspectiveRelationshipGroup::debugDictionary() {
    Ref<NSMutableDictionary> dictionary = PerspectiveGroup::debugDictionary();
    if (_relationshipKey)
        dictionary->setObject_forKey(_relationshipKey, NS("_relationshipKey"));
    if (_nilTitle)
        dictionary->setObject_forKey(_nilTitle, NS("_nilTitle"));
    return dictionary;
}

// Groups by day.

PerspectiveDateGroup::PerspectiveDateGroup(NSString* relationshipKey, bool ascending, NSString* nilTitle, bool nilFirst)
    : PerspectiveRelationshipGroup(relationshipKey, nilTitle), _ascending(ascending), _nilFirst(nilFirst) {}

// Shared by all date groupings, as making a formatter is slow. Without a time style the title is
// only the day, written out in full with its weekday.
NSDateFormatter* PerspectiveDateGroup::dateFormatter() {
    static NSDateFormatter* const formatter = [] {
        Ref<NSDateFormatter> made = make<NSDateFormatter>();
        made->setTimeStyle(NSDateFormatterNoStyle);
        made->setDateStyle(NSDateFormatterFullStyle);
        return immortal(made);
    }();
    return formatter;
}

// Cuts the time off, so tasks due at 9:00 and at 17:30 on the same day get equal values and end up
// in one group.
id PerspectiveDateGroup::groupValueForTask(TQMTask* task) {
    auto* date = cast<NSDate>(task->valueForKey(_relationshipKey).get());
    return date ? id(beginningOfDay(date)) : id(nilMarker());
}

Ref<NSString> PerspectiveDateGroup::persistentIdentifierForGroupValue(NSObject* value) {
    // The text of the day's beginning is the key, so equal days give equal keys even when the date
    // objects differ.
    return value == nilMarker() ? Ref<NSString>(nilMarker()) : value->description();
}

Ref<NSString> PerspectiveDateGroup::titleForGroupValue(NSObject* value) {
    if (value == nilMarker())
        return _nilTitle;
    return dateFormatter()->stringFromDate(cast<NSDate>(value));
}

// Kept in each object and not in a static as in the base class, because direction and marker place
// differ between date groupings. For "start" nilFirst is true, so the marker sorts descending and
// comes first; for "due" it is false and the marker comes last.
NSArray* PerspectiveDateGroup::groupSortDescriptors() {
    if (!_groupSortDescriptors)
        _groupSortDescriptors = markerThen(!_nilFirst, nullptr, _ascending);
    return _groupSortDescriptors;
}

// Groups by a flag.

PerspectiveBooleanGroup::PerspectiveBooleanGroup(NSString* relationshipKey, NSString* nilTitle, NSString* yesTitle,
                                                 NSString* noTitle)
    : PerspectiveRelationshipGroup(relationshipKey, nilTitle), _yesTitle(copied(yesTitle)), _noTitle(copied(noTitle)) {}

// The keys are the number as text, "1" for true and "0" for false. A value that is neither the
// marker nor a number has no key.
Ref<NSString> PerspectiveBooleanGroup::persistentIdentifierForGroupValue(NSObject* value) {
    if (value == nilMarker())
        return nilMarker();
    auto* number = cast<NSNumber>(value);
    return number ? number->stringValue() : nullptr;
}

// Anything but a true number gets the title for no, including a value that isn't a number.
Ref<NSString> PerspectiveBooleanGroup::titleForGroupValue(NSObject* value) {
    if (value == nilMarker())
        return _nilTitle;
    auto* number = cast<NSNumber>(value);
    return number && number->boolValue() ? _yesTitle : _noTitle;
}

// Descending puts 1 before 0, so flagged tasks come before unflagged ones, and the marker comes
// last.
NSArray* PerspectiveBooleanGroup::groupSortDescriptors() {
    static NSArray* const descriptors = immortal(markerThen(true, nullptr, false));
    return descriptors;
}

// Adds its two titles to the entries the base class has collected.
Ref<NSMutableDictionary> PerspectiveBooleanGroup::debugDictionary() {
    Ref<NSMutableDictionary> dictionary = PerspectiveRelationshipGroup::debugDictionary();
    if (_yesTitle)
        dictionary->setObject_forKey(_yesTitle, NS("_yesTitle"));
    if (_noTitle)
        dictionary->setObject_forKey(_noTitle, NS("_noTitle"));
    return dictionary;
}
