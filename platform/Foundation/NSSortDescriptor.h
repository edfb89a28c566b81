#pragma once
// One criterion of an ordering: the objects' values for a key (the objects themselves without
// a key), compared by sending an operation to the first value with the second as argument,
// ascending or descending.
#include <string>
#include <vector>

#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSString.h"

class NSSortDescriptor : public NSObject {
    VORN_DECLARE_CLASS(NSSortDescriptor)
public:
    // The comparison operation returns NSComparisonResult and takes the second value.
    NSSortDescriptor(NSString* key, bool ascending, SEL selector = "compare:");

    [[nodiscard]] static Ref<NSSortDescriptor> sortDescriptorWithKey_ascending(NSString* key, bool ascending);
    [[nodiscard]]
    static Ref<NSSortDescriptor> sortDescriptorWithKey_ascending_selector(NSString* key, bool ascending, SEL selector);

    NSString* key() const { return _key; }
    bool ascending() const { return _ascending; }
    SEL selector() const { return _selector; }
    Ref<NSSortDescriptor> reversedSortDescriptor() const;

    // What the descriptor compares of an object: its value for the key path, or without a key the
    // object itself; null for a null object.
    id sortValueForObject(NSObject* object) const;
    // Two sort values in the descriptor's order. A missing value sorts before every value and two
    // missing values are the same; otherwise the comparison operation is sent. Subclasses that
    // order by a rule of their own override it.
    virtual NSComparisonResult compareSortValue_toSortValue(NSObject* firstValue, NSObject* secondValue) const;
    // The two objects' sort values compared.
    NSComparisonResult compareObject_toObject(NSObject* first, NSObject* second) const;

    Ref<NSString> description() override;
    bool isEqual(NSObject* other) override;
    NSUInteger hash() override;
    id copy() override { return this; }

private:
    Ref<NSString> _key;
    bool _ascending;
    std::string _selector;
};

// The first non-zero answer of the descriptors in turn, or NSOrderedSame.
NSComparisonResult NSSortDescriptorsCompare(NSArray* sortDescriptors, NSObject* first, NSObject* second);

// The objects in the descriptors' order, stable. Each object's value for a descriptor is read
// once, when a comparison first needs it, rather than at every comparison: a key path that
// walks relationships would otherwise be read about 2 log2(n) times per object. Entries of the
// list that are not descriptors compare as the same.
std::vector<id> NSSortDescriptorsSortedObjects(const std::vector<id>& objects, NSArray* sortDescriptors);
