#pragma once
// A preference whose value is one name of an enumeration name table, read and written as the
// enumeration's integer value. The stored form is the name. The typed getters and setters of
// other kinds raise NSInvalidArgumentException; objectValue, setObjectValue and the unsigned
// setters keep their plain behaviour, and a number stored that way reads back as that value.
#include "foundation/Preferences/TQPreference.h"
#include "foundation/XML/TQEnumNameTable.h"

class TQEnumeratedPreference : public TQPreference {
    VORN_DECLARE_CLASS(TQEnumeratedPreference)
public:
    TQEnumeratedPreference() = default;
    TQEnumeratedPreference(Making making, NSString* key, TQEnumNameTable* names);

    TQEnumNameTable* enumeration() const override { return _names; }
    // The registered default, else the name of the table's default value.
    id defaultObjectValue() override;
    // A number's integer value, a name's value in the table (the default for an unknown name),
    // else the table's default value.
    int32_t enumeratedValue() override;
    // Stores the value's name; raises the table's exception for a value it does not hold.
    void setEnumeratedValue(int32_t value) override;

    Ref<NSString> stringValue() override;
    Ref<NSArray> arrayValue() override;
    Ref<NSDictionary> dictionaryValue() override;
    Ref<NSData> dataValue() override;
    int32_t intValue() override;
    NSInteger integerValue() override;
    uint32_t unsignedIntValue() override;
    NSUInteger unsignedIntegerValue() override;
    float floatValue() override;
    double doubleValue() override;
    bool boolValue() override;

    void setStringValue(NSString* value) override;
    void setArrayValue(NSArray* value) override;
    void setDictionaryValue(NSDictionary* value) override;
    void setDataValue(NSData* value) override;
    void setIntValue(int32_t value) override;
    void setIntegerValue(NSInteger value) override;
    void setFloatValue(float value) override;
    void setDoubleValue(double value) override;
    void setBoolValue(bool value) override;

private:
    Ref<TQEnumNameTable> _names;
};
