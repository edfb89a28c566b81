#pragma once
// One criterion of an ordering: the objects' values for a key (the objects themselves without
// a key), compared by sending an operation to the first value with the second as argument,
// ascending or descending.
#include <string>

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

    // A null first value compares as the same, as a message to nothing answers 0. Subclasses
    // that order by a rule of their own override it.
    virtual NSComparisonResult compareObject_toObject(NSObject* first, NSObject* second) const;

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
