#pragma once
// An attribute of an entity: a typed value, stored as a column unless it is transient. Exactly
// one attribute of each entity is its string primary key.
#include "object-database/VYVProperty.h"

class TQXMLCursor;

class Class;
class NSNumber;

enum VYVAttributeType : int32_t {
    VYVAttributeTypeInvalid = -1,
    VYVAttributeTypeUndefined = 0,
    VYVAttributeTypeInt16 = 1,
    VYVAttributeTypeInt32 = 2,
    VYVAttributeTypeInt64 = 3,
    VYVAttributeTypeDecimal = 4,
    VYVAttributeTypeFloat32 = 5,
    VYVAttributeTypeFloat64 = 6,
    VYVAttributeTypeString = 7,
    VYVAttributeTypeBoolean = 8,
    VYVAttributeTypeDate = 9,
    VYVAttributeTypeData = 10,
};

class VYVAttribute : public VYVProperty {
    VORN_DECLARE_CLASS(VYVAttribute)
public:
    // Reads an "attribute" element's attributes ("name", "type", "optional", "transient",
    // "primary", "default"); null with the model-load error on failure.
    // Reads the "attribute" element the cursor has open.
    [[nodiscard]]
    Ref<VYVAttribute> initWithCursor_entity_error(TQXMLCursor* cursor, VYVEntity* entity, Ref<NSError>* outError);
    [[nodiscard]] Ref<VYVAttribute> initWithXMLAttributes_entity_error(NSDictionary* attributes, VYVEntity* entity,
                                                         Ref<NSError>* outError);

    int32_t type() const { return _type; }
    NSNumber* defaultValue() const { return _defaultValue; }
    // The class of the values of the type.
    Class* valueClass() const { return _valueClass; }
    bool isPrimaryKey() const { return _isPrimaryKey; }

    Ref<NSMutableDictionary> debugDictionary() override;

private:
    int32_t _type = VYVAttributeTypeUndefined;
    Ref<NSNumber> _defaultValue;
    bool _isPrimaryKey = false;
    Class* _valueClass = nullptr;
};

// Whether values of the type are numbers that a column's range can refuse: the integer, boolean
// and floating types.
constexpr bool VYVAttributeTypeHoldsNumbers(int32_t type) {
    constexpr uint32_t numberTypes = 1u << VYVAttributeTypeInt16 | 1u << VYVAttributeTypeInt32 |
                                     1u << VYVAttributeTypeInt64 | 1u << VYVAttributeTypeBoolean |
                                     1u << VYVAttributeTypeFloat32 | 1u << VYVAttributeTypeFloat64;
    return static_cast<uint32_t>(type) < 32 && (numberTypes >> type & 1u) != 0;
}
// VYVAttributeValueFitsType for a type that holds numbers.
bool VYVAttributeNumberFitsType(int32_t type, NSObject* value);
// Whether a save stores the value as it is: the integer types hold whole numbers in their range
// (a boolean 0 or 1), the floating types any number but NaN, integers only those a double holds
// exactly. Values that are not numbers, and numbers of the other types, always fit. Each saved
// value is checked, and most are of the other types: those answer here without a call.
inline bool VYVAttributeValueFitsType(int32_t type, NSObject* value) {
    return !VYVAttributeTypeHoldsNumbers(type) || VYVAttributeNumberFitsType(type, value);
}
// The name of a type code ("string"), or "--invalid--" for an unknown code.
NSString* VYVAttributeTypeName(int32_t type);
// The code of a type name, or VYVAttributeTypeInvalid.
int32_t VYVAttributeTypeForName(NSString* name);
