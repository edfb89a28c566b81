#pragma once
// The minimum and maximum kinds: the child value that "compare:" puts first or last. Children
// are walked from the last, and a value replaces the current one only when it compares
// strictly beyond it, so among equal extremes the one with the highest index stays.
#include "outline-types/DataTypes/ZWSummary.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/MessageSend.h"

template <class T>
class ZWExtremeSummaryKind final : public ZWSummaryKind<T> {
public:
    ZWExtremeSummaryKind(NSString* xmlName, NSString* displayNameKey, uint32_t scriptCode, NSInteger displayOrder,
                         NSComparisonResult replacing)
        : ZWSummaryKind<T>(xmlName, displayNameKey, scriptCode, displayOrder), _replacing(replacing) {}

    bool validForValueClass(Class* cls) const override {
        return cls && classImplementingSelector(cls, "compare:") != nullptr;
    }

    id createSummarizedValueWithCallbacks_objectCount(const ZWSummaryCallbacks& callbacks,
                                                      NSUInteger count) const override {
        id current;
        ZWEachChildValue<NSObject>(callbacks, count, [&](NSObject* value) {
            if (!current || sendMessage<NSComparisonResult>(value, "compare:", current.get()) == _replacing)
                current = value;
        });
        return current;
    }

private:
    NSComparisonResult _replacing;
};
