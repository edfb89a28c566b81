/*
 * Converts between the integers callers use and the names that are stored. A write turns the
 * integer into its name through the table and hands it to the base class's setObjectValue; a read
 * takes objectValue and looks the name up again. Caching, locking, storage and change notices stay
 * in the base class. The typed accessors overridden here throw through raiseWrongKind, so they
 * need no return statement.
 */
#include "foundation/Preferences/TQEnumeratedPreference.h"

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSNumber.h"

VORN_DEFINE_CLASS(TQEnumeratedPreference, TQPreference)

namespace {
constexpr const char* Enumerated = "enumerated";
}

TQEnumeratedPreference::TQEnumeratedPreference(Making making, NSString* key, TQEnumNameTable* names)
    : TQPreference(making, key), _names(names) {}

id TQEnumeratedPreference::defaultObjectValue() {
    // The table's name is only a fallback here: objectValue does not come through this method, so
    // with nothing stored or registered it still answers null.
    if (id registered = TQPreference::defaultObjectValue())
        return registered;
    return _names->nameForEnum(_names->defaultEnumValue());
}

int32_t TQEnumeratedPreference::enumeratedValue() {
    id value = objectValue();
    // A number is returned without a check against the table, so a stored 7 reads as 7 even when
    // the table ends at 2.
    if (auto* number = cast<NSNumber>(value))
        return number->intValue();
    if (auto* name = cast<NSString>(value))
        return _names->enumForName(name);
    return _names->defaultEnumValue();
}

// The name is looked up before setObjectValue runs, so a value the table rejects raises with
// nothing stored and no notice posted.
void TQEnumeratedPreference::setEnumeratedValue(int32_t value) { setObjectValue(_names->nameForEnum(value)); }

Ref<NSString> TQEnumeratedPreference::stringValue() { raiseWrongKind("stringValue", Enumerated); }
Ref<NSArray> TQEnumeratedPreference::arrayValue() { raiseWrongKind("arrayValue", Enumerated); }
Ref<NSDictionary> TQEnumeratedPreference::dictionaryValue() { raiseWrongKind("dictionaryValue", Enumerated); }
Ref<NSData> TQEnumeratedPreference::dataValue() { raiseWrongKind("dataValue", Enumerated); }
int32_t TQEnumeratedPreference::intValue() { raiseWrongKind("intValue", Enumerated); }
// The base version forwards to intValue; this override makes the exception name the method that
// was called.
NSInteger TQEnumeratedPreference::integerValue() { raiseWrongKind("integerValue", Enumerated); }
uint32_t TQEnumeratedPreference::unsignedIntValue() { raiseWrongKind("unsignedIntValue", Enumerated); }
NSUInteger TQEnumeratedPreference::unsignedIntegerValue() { raiseWrongKind("unsignedIntegerValue", Enumerated); }
float TQEnumeratedPreference::floatValue() { raiseWrongKind("floatValue", Enumerated); }
double TQEnumeratedPreference::doubleValue() { raiseWrongKind("doubleValue", Enumerated); }
bool TQEnumeratedPreference::boolValue() { raiseWrongKind("boolValue", Enumerated); }

void TQEnumeratedPreference::setStringValue(NSString*) { raiseWrongKind("setStringValue:", Enumerated); }
void TQEnumeratedPreference::setArrayValue(NSArray*) { raiseWrongKind("setArrayValue:", Enumerated); }
void TQEnumeratedPreference::setDictionaryValue(NSDictionary*) { raiseWrongKind("setDictionaryValue:", Enumerated); }
void TQEnumeratedPreference::setDataValue(NSData*) { raiseWrongKind("setDataValue:", Enumerated); }
void TQEnumeratedPreference::setIntValue(int32_t) { raiseWrongKind("setIntValue:", Enumerated); }
void TQEnumeratedPreference::setIntegerValue(NSInteger) { raiseWrongKind("setIntegerValue:", Enumerated); }
void TQEnumeratedPreference::setFloatValue(float) { raiseWrongKind("setFloatValue:", Enumerated); }
void TQEnumeratedPreference::setDoubleValue(double) { raiseWrongKind("setDoubleValue:", Enumerated); }
void TQEnumeratedPreference::setBoolValue(bool) { raiseWrongKind("setBoolValue:", Enumerated); }
