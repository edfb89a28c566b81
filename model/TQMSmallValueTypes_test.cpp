/*
 * Tests two small model types: a container description whose copies share the container but not
 * the entity name, and a sort descriptor that sets one marker value apart and treats all others as
 * equal. The helpers build dictionaries with a name and an optional due date, and join the sorted
 * names into one text to compare. The sorting test adds an ordinary descriptor, which orders what
 * the first leaves tied.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/TQMContainerDescription.h"
#include "model/TQMNilMarkerSortDescriptor.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSMutableString.h"
#include "platform/Foundation/NSNull.h"
#include "platform/Foundation/NSSortDescriptor.h"

namespace {

Ref<NSDictionary> action(const char* name, NSObject* due) {
    Ref<NSMutableDictionary> item = NSMutableDictionary::dictionary();
    item->setObject_forKey(NSString::stringWithUTF8String(name), NS("name"));
    // Without a date the key is left out altogether, so looking it up finds nothing.
    if (due)
        item->setObject_forKey(due, NS("effectiveDateDue"));
    return item;
}

// Puts a space after each name, the last included, so expected texts end in a space.
std::string names(NSArray* items) {
    std::string text;
    for (const id& item : *items)
        text += cast<NSString>(cast<NSDictionary>(item)->objectForKey(NS("name")))->UTF8String() + std::string(" ");
    return text;
}

// Counts days of 86400 seconds from the reference date: day(2) is 172800 seconds after it.
Ref<NSDate> day(int n) { return NSDate::dateWithTimeIntervalSinceReferenceDate(86400.0 * n); }

}  // namespace

TEST(TQMContainerDescription, CopySharesTheContainerAndKeepsItsOwnEntityName) {
    Ref<NSObject> container = make<NSObject>();
    Ref<NSMutableString> name = NSMutableString::stringWithString(NS("Task"));
    Ref<TQMContainerDescription> original =
        TQMContainerDescription::containerDescriptionWithContainer_entityName(container, name);
    // Changes the caller's string after the description was made; the description must still say
    // "Task".
    name->appendString(NS("s"));
    EXPECT_TRUE(original->entityName()->isEqualToString(NS("Task")));
    Ref<TQMContainerDescription> copy = cast<TQMContainerDescription>(original->copy());
    copy->setEntityName(NS("Folder"));
    // Compares pointers: the copy refers to the same container object.
    EXPECT_EQ(copy->container(), container.get());
    EXPECT_TRUE(original->entityName()->isEqualToString(NS("Task")));
    EXPECT_FALSE(TQMContainerDescription::containerDescription()->container());
    EXPECT_FALSE(TQMContainerDescription::containerDescription()->entityName());
}

TEST(TQMNilMarkerSortDescriptor, PutsActionsWithoutADueDateLast) {
    Ref<NSArray> actions = NSArray::arrayWithObjects(
        {action("none1", nullptr), action("late", day(9)), action("none2", nullptr), action("early", day(2))});
    // The order matters: the first descriptor only parts dated from undated actions, then the
    // second puts day 2 before day 9. Both leave "none1" and "none2" tied, so the expected text
    // also needs ties to stay in input order.
    Ref<NSArray> descriptors =
        NSArray::arrayWithObjects({TQMNilMarkerSortDescriptor::initWithKey_ascending(NS("effectiveDateDue"), true),
                                   NSSortDescriptor::sortDescriptorWithKey_ascending(NS("effectiveDateDue"), true)});
    EXPECT_EQ(names(actions->sortedArrayUsingDescriptors(descriptors)), "early late none1 none2 ");
}

TEST(TQMNilMarkerSortDescriptor, SeparatesOnlyTheMarker) {
    Ref<NSString> marker = NS("no group");
    Ref<TQMNilMarkerSortDescriptor> ascending = TQMNilMarkerSortDescriptor::initWithNilMarker_ascending(marker, true);
    Ref<TQMNilMarkerSortDescriptor> descending = TQMNilMarkerSortDescriptor::initWithNilMarker_ascending(marker, false);
    struct Case {
        NSObject* a;
        NSObject* b;
        NSComparisonResult ascending, descending;
    };
    // Another object with the same text, so the marker has to be recognised by equality and not by
    // address.
    Ref<NSString> equalMarker = NSMutableString::stringWithString(NS("no group"));
    // Ascending puts the marker after other values and descending puts it before them. Pairs
    // without the marker, such as "a" and "z", compare as the same in both directions, and null is
    // an ordinary value here.
    const Case cases[] = {
        {marker, NS("b"), NSOrderedDescending, NSOrderedAscending},
        {NS("b"), marker, NSOrderedAscending, NSOrderedDescending},
        {marker, equalMarker, NSOrderedSame, NSOrderedSame},
        {NS("a"), NS("z"), NSOrderedSame, NSOrderedSame},
        {nullptr, NS("a"), NSOrderedSame, NSOrderedSame},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ascending->compareObject_toObject(c.a, c.b), c.ascending);
        EXPECT_EQ(descending->compareObject_toObject(c.a, c.b), c.descending);
    }
    // With a null marker both NSNull and a null pointer count as the marker: NSNull sorts after
    // "a", and the two compare as the same.
    Ref<TQMNilMarkerSortDescriptor> missing = TQMNilMarkerSortDescriptor::initWithNilMarker_ascending(nullptr, true);
    EXPECT_EQ(missing->compareObject_toObject(NSNull::null(), NS("a")), NSOrderedDescending);
    EXPECT_EQ(missing->compareObject_toObject(nullptr, NSNull::null()), NSOrderedSame);
}
