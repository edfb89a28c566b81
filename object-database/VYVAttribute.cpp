/*
 * Reads an attribute element of a model into a typed attribute and decides whether a number can be
 * stored in a column of a given type. One table indexed by type code supplies the type names and
 * the value classes, so reading, name lookup and debug output agree. Reading goes in a fixed
 * order: the primary flag, the parts shared by all properties, the type, the default that depends
 * on the type, and last the checks that combine them. The number check answers for plain signed
 * integers and booleans at once and compares the other kinds as long double.
 */
#include "object-database/VYVAttribute.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "object-database/VYVEntity.h"
#include "object-database/VYVErrors.h"
#include "object-database/VYVModelFileReading.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSDecimalNumber.h"
#include "platform/Foundation/NSNumber.h"

VORN_DEFINE_CLASS(VYVAttribute, VYVProperty)

// Every 64-bit integer and every double converts to it exactly.
static_assert(std::numeric_limits<long double>::digits >= 64);

namespace {

struct TypeEntry {
    NSString* name;
    // Held as a function, so building the table does not ask for the class objects; that happens
    // when an attribute is read.
    Class* (*valueClass)();
};

// Indexed by type code.
const TypeEntry& typeEntry(int32_t type) {
    // The order must follow VYVAttributeType from 0 to 10, and the index is not checked: callers
    // pass only codes in that range.
    static const TypeEntry entries[] = {
        {NS("undefined"), &NSObject::classObject}, {NS("int16"), &NSNumber::classObject},
        {NS("int32"), &NSNumber::classObject},     {NS("int64"), &NSNumber::classObject},
        {NS("decimal"), &NSDecimalNumber::classObject},   {NS("float32"), &NSNumber::classObject},
        {NS("float64"), &NSNumber::classObject},   {NS("string"), &NSString::classObject},
        {NS("boolean"), &NSNumber::classObject},   {NS("date"), &NSDate::classObject},
        {NS("data"), &NSData::classObject},
    };
    return entries[type];
}

// The exact value of a number.
long double exactValue(NSNumber* number) {
    // Unsigned values above INT64_MAX have no signed 64-bit form, so they need their own accessor.
    switch (number->kind()) {
    case NSNumber::Kind::Unsigned: return static_cast<long double>(number->unsignedLongLongValue());
    case NSNumber::Kind::Float:
    case NSNumber::Kind::Double: return number->doubleValue();
    default: return static_cast<long double>(number->longLongValue());
    }
}

bool isWholeBetween(NSNumber* number, long double lowest, long double highest) {
    NSNumber::Kind kind = number->kind();
    if (kind == NSNumber::Kind::Signed || kind == NSNumber::Kind::Bool) {
        auto whole = static_cast<long double>(number->longLongValue());
        return whole >= lowest && whole <= highest;
    }
    // Infinities and NaN are refused, and so is a fraction: for an int16 column 3.0 passes, 2.5
    // fails because it truncates to 2, and 32768.0 is out of range.
    long double value = exactValue(number);
    return std::isfinite(value) && std::trunc(value) == value && value >= lowest && value <= highest;
}

// The range of an integer type's column, or none for the other types.
std::optional<std::pair<long long, long long>> integerRange(int32_t type) {
    switch (type) {
    case VYVAttributeTypeInt16: return std::pair<long long, long long>{INT16_MIN, INT16_MAX};
    case VYVAttributeTypeInt32: return std::pair<long long, long long>{INT32_MIN, INT32_MAX};
    case VYVAttributeTypeInt64: return std::pair<long long, long long>{INT64_MIN, INT64_MAX};
    case VYVAttributeTypeBoolean: return std::pair<long long, long long>{0, 1};
    default: return std::nullopt;
    }
}

[[gnu::noinline]] bool numberFitsType(int32_t type, NSObject* value) {
    auto* number = cast<NSNumber>(value);
    if (!number)
        return true;
    // The limits are compared as long double because a double would round INT64_MAX up to 2^63 and
    // let that value through.
    if (auto range = integerRange(type))
        return isWholeBetween(number, static_cast<long double>(range->first), static_cast<long double>(range->second));
    switch (type) {
    case VYVAttributeTypeFloat32:
    case VYVAttributeTypeFloat64:
        // Infinity passes here; only NaN is refused.
        if (number->isFloatingPoint())
            return !std::isnan(number->doubleValue());
        // The integer must survive the trip through a double: 9007199254740992 does, while
        // 9007199254740993 comes back as 9007199254740992 and is refused.
        return static_cast<long double>(number->doubleValue()) == exactValue(number);
    default: return true;
    }
}

}  // namespace

bool VYVAttributeNumberFitsType(int32_t type, NSObject* value) {
    // A signed integer in an integer column, the usual case, is checked here without the
    // frame that the other kinds need.
    if (value && &typeid(*value) == &typeid(NSNumber)) {
        auto* number = static_cast<NSNumber*>(value);
        auto range = integerRange(type);
        if (range && (number->kind() == NSNumber::Kind::Signed || number->kind() == NSNumber::Kind::Bool)) {
            long long whole = number->longLongValue();
            return whole >= range->first && whole <= range->second;
        }
    }
    return numberFitsType(type, value);
}

NSString* VYVAttributeTypeName(int32_t type) {
    // The bounds guard the unchecked table: both -1 and 11 give the fallback name.
    return type >= VYVAttributeTypeUndefined && type <= VYVAttributeTypeData ? typeEntry(type).name : NS("--invalid--");
}

// "undefined" is a known name with code 0, distinct from the -1 of an unknown name; the reader
// accepts it for transient attributes.
int32_t VYVAttributeTypeForName(NSString* name) {
    for (int32_t type = VYVAttributeTypeUndefined; type <= VYVAttributeTypeData; ++type) {
        if (typeEntry(type).name->isEqual(name))
            return type;
    }
    return VYVAttributeTypeInvalid;
}

Ref<VYVAttribute> VYVAttribute::initWithCursor_entity_error(TQXMLCursor* cursor, VYVEntity* entity, Ref<NSError>* outError) {
    return initWithXMLAttributes_entity_error(VYVAttributesOfCurrentElement(cursor), entity, outError);
}

Ref<VYVAttribute> VYVAttribute::initWithXMLAttributes_entity_error(NSDictionary* attributes, VYVEntity* entity,
                                                                   Ref<NSError>* outError) {
    // Read before the shared parts, because the snapshot index that follows from it is passed in
    // with the base flags. Only the exact text "true" makes a primary key.
    auto* primary = cast<NSString>(attributes->objectForKey(NS("primary")));
    _isPrimaryKey = primary && primary->isEqualToString(NS("true"));
    uint32_t snapshotIndex = _isPrimaryKey ? VYVPropertyPrimaryKeySnapshotIndex : VYVPropertyUnplacedSnapshotIndex;
    if (!readXMLAttributes_entity_baseFlags_error(attributes, entity, snapshotIndex << VYVPropertySnapshotIndexShift,
                                                  outError))
        return nullptr;

    auto* typeName = cast<NSString>(attributes->objectForKey(NS("type")));
    if (!typeName || typeName->length() == 0) {
        VYVFillError(outError, VYVModelLoadError, NS("Unable to load model."), NS("Attribute specified no type."));
        return nullptr;
    }
    _type = VYVAttributeTypeForName(typeName);
    if (_type == VYVAttributeTypeInvalid) {
        VYVFillError(outError, VYVModelLoadError, NS("Unable to load model."),
                     NS("Attribute specified invalid type of '%@'."), typeName);
        return nullptr;
    }
    // The type is a valid table index by now, since unknown names have returned above.
    _valueClass = typeEntry(_type).valueClass();

    // A default is accepted for boolean and int32 attributes only; on another type its mere
    // presence fails the load. For a boolean, text other than "true" means false.
    if (auto* defaultText = cast<NSString>(attributes->objectForKey(NS("default")))) {
        if (_type == VYVAttributeTypeBoolean) {
            _defaultValue = NSNumber::numberWithBool(defaultText->isEqualToString(NS("true")));
        } else if (_type == VYVAttributeTypeInt32) {
            _defaultValue = NSNumber::numberWithInt(defaultText->intValue());
        } else {
            VYVFillError(outError, VYVModelLoadError, NS("Unable to load model."),
                         NS("Attribute specified default value '%@' for attribute of type of '%@'."), defaultText,
                         typeName);
            return nullptr;
        }
    }
    // Needs the transient and optional flags, so it must come after the shared parts are read.
    if (_isPrimaryKey && (isTransient() || isOptional())) {
        VYVFillError(outError, VYVModelLoadError, NS("Unable to load model."),
                     NS("Attribute %@.%@ specified a transient or optional primary key."), entity->name(), name());
        return nullptr;
    }
    if (_type == VYVAttributeTypeUndefined && !isTransient()) {
        VYVFillError(outError, VYVModelLoadError, NS("Unable to load model."),
                     NS("Attribute %@.%@ has unknown value type but isn't transient."), entity->name(), name());
        return nullptr;
    }
    return this;
}

Ref<NSMutableDictionary> VYVAttribute::debugDictionary() {
    Ref<NSMutableDictionary> dictionary = VYVProperty::debugDictionary();
    dictionary->setObject_forKey(VYVAttributeTypeName(_type), NS("type"));
    if (_isPrimaryKey)
        dictionary->setObject_forKey(NSNumber::numberWithBool(true), NS("primary"));
    return dictionary;
}
