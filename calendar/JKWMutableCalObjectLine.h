#pragma once
// One content line collected by JKWMutableCalObject: its name, its value and the kind of value.
#include "platform/Foundation/NSString.h"

enum JKWCalLineType : int32_t {
    JKWCalLineTypeText = 0,
    JKWCalLineTypeDate = 1,
    JKWCalLineTypeDateTime = 2,
    JKWCalLineTypeInteger = 3,
    JKWCalLineTypeDouble = 4,
};

class JKWMutableCalObjectLine : public NSObject {
    VORN_DECLARE_CLASS(JKWMutableCalObjectLine)
public:
    JKWMutableCalObjectLine(NSString* key, NSObject* value, JKWCalLineType type)
        : _key(key), _value(value), _type(type) {}

    NSString* key() const { return _key; }
    // A string, a date or a number, by the type.
    NSObject* value() const { return _value; }
    JKWCalLineType type() const { return _type; }

private:
    Ref<NSString> _key;
    Ref<NSObject> _value;
    JKWCalLineType _type;
};
