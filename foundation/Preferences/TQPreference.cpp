/*
 * Keeps one cached object per key in front of the standard user defaults. A read answers from the
 * preference's own cache while its generation matches the shared counter, and otherwise refreshes
 * from the defaults and tries again. A set goes through storeObjectValue, which updates the cache,
 * the defaults and an optional controller under the preference's lock, and the change notice
 * follows. The typed getters and setters are conversions around objectValue and setObjectValue.
 */
#include "foundation/Preferences/TQPreference.h"

#include <atomic>

#include "foundation/Base/KZProgrammerErrors.h"
#include "foundation/Base/NSObject+KZDebuggingExtensions.h"
#include "foundation/Base/TQNull.h"
#include "foundation/OpenStepExtensions/NSDate+TQExtensions.h"
#include "foundation/Preferences/TQEnumeratedPreference.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNull.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSSet.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "platform/Foundation/OpenStepPropertyList.h"

VORN_DEFINE_CLASS(TQPreference, NSObject)

namespace {

// The class-wide state, made on the class's first use and kept for the life of the process.
struct Shared {
    NSUserDefaults* const defaults = NSUserDefaults::standardUserDefaults();
    // Not recursive: code that runs while it is held, such as a maker, must not call back into the
    // lookup or the registered keys.
    std::mutex lock;
    const Ref<NSMutableDictionary> preferences = NSMutableDictionary::dictionary();
    // Never a legal value: what a preference's value holds while it must be read again.
    const id notLoaded = make<NSObject>();
    const Ref<NSNotificationCenter> center = make<NSNotificationCenter>();
    // Null means the set must be built again on the next request.
    Ref<NSSet> registeredKeys;
    // Starts at 1 while a new preference starts at generation 0, so the first read of a preference
    // cannot take its cache for current.
    std::atomic<uint32_t> generation{1};
};

Shared& shared() {
    // Never deleted, so preferences stay usable while other static objects are destroyed at exit.
    // The initialisation of a local static is thread-safe, so racing first calls get the same
    // state.
    static Shared* const state = new Shared;
    return *state;
}

// A number's or a text's numeric reading of the value; 0 for anything else.
template <class T>
T numericValue(NSObject* value, T (NSNumber::*fromNumber)() const, T (*fromString)(NSString*)) {
    if (auto* number = cast<NSNumber>(value))
        return (number->*fromNumber)();
    if (auto* string = cast<NSString>(value))
        return fromString(string);
    return T{};
}

}  // namespace

TQPreference::TQPreference() { KZRaiseUnused(this, "init"); }

// The key is copied so that a caller's mutable string cannot change it later; equality, the hash
// and the defaults lookups all rest on it.
TQPreference::TQPreference(Making, NSString* key)
    : _key(cast<NSString>(key->copy())), _value(shared().notLoaded) {}

TQPreference* TQPreference::preferenceForKey(NSString* key) {
    // The lambda captures nothing, which is what lets it convert to the plain function pointer
    // Maker.
    return preferenceForKey_maker(key, [](NSString* k) { return make<TQPreference>(Making(), k); });
}

TQPreference* TQPreference::preferenceForKey_enumeration(NSString* key, TQEnumNameTable* names) {
    if (!names)
        return preferenceForKey(key);
    // This repeats the steps of preferenceForKey_maker because a Maker is a plain function pointer
    // and has no way to carry the table of names.
    Shared& state = shared();
    std::lock_guard guard(state.lock);
    if (auto* existing = cast<TQPreference>(state.preferences->objectForKey(key)))
        return existing;
    Ref<TQPreference> made = make<TQEnumeratedPreference>(Making(), key, names);
    state.preferences->setObject_forKey(made, key);
    // The table keeps every preference for the life of the process.
    return cast<TQPreference>(state.preferences->objectForKey(key));
}

TQPreference* TQPreference::preferenceForKey_maker(NSString* key, Maker maker) {
    if (!key)
        NSException::raise(NSInvalidArgumentException, NS("a preference needs a key"));
    Shared& state = shared();
    std::lock_guard guard(state.lock);
    // Lookup and insertion happen under one hold of the lock; otherwise two threads asking for a
    // new key at once could each make an object.
    if (auto* existing = cast<TQPreference>(state.preferences->objectForKey(key)))
        return existing;
    Ref<TQPreference> made = maker(key);
    state.preferences->setObject_forKey(made, key);
    // The table keeps every preference for the life of the process.
    return cast<TQPreference>(state.preferences->objectForKey(key));
}

Ref<NSSet> TQPreference::registeredKeys() {
    Shared& state = shared();
    std::lock_guard guard(state.lock);
    if (!state.registeredKeys) {
        // The union of two sources: a preference may have no registered default, and a registered
        // default may not have been asked for as a preference yet.
        Ref<NSMutableSet> keys = NSMutableSet::setWithArray(state.preferences->allKeys());
        keys->addObjectsFromArray(state.defaults->volatileDomainForName(NSRegistrationDomain)->allKeys());
        // Callers get an immutable set, which stays intact for them when the cache is dropped.
        state.registeredKeys = cast<NSSet>(keys->copy());
    }
    return state.registeredKeys;
}

void TQPreference::recacheRegisteredKeys() {
    Shared& state = shared();
    std::lock_guard guard(state.lock);
    state.registeredKeys = nullptr;
    // No preference is touched here: each one finds the mismatch on its own next read. The
    // increment is made under the global lock, so it cannot fall between the counter and value
    // reads of a refresh.
    state.generation.fetch_add(1);
}

void TQPreference::addObserver_selector_forPreference(NSObject* observer, NSNotificationCenter::Selector selector,
                                                       TQPreference* preference) {
    shared().center->addObserver_selector_name_object(observer, std::move(selector), TQPreferenceDidChangeNotification,
                                                      preference);
}

void TQPreference::removeObserver_forPreference(NSObject* observer, TQPreference* preference) {
    shared().center->removeObserver_name_object(observer, TQPreferenceDidChangeNotification, preference);
}

id TQPreference::coerceStringValue_toTypeOfPropertyListValue(NSString* string, NSObject* sample) {
    if (!string || isNull(string))
        return NSNull::null();
    if (cast<NSString>(sample))
        return string;
    if (auto* number = cast<NSNumber>(sample)) {
        // The number kinds as the platform's type codes: "c" boolean, "i" a 32-bit integer, "d"
        // anything else (floating values and wider integers alike).
        if (number->isBoolean())
            return NSNumber::numberWithBool(string->boolValue());
        // Only a signed integer that survives narrowing to 32 bits counts as an int. A sample of 1
        // makes "12.75" read as 12, while a sample of 1099511627776 (2 to the 40th) makes "7" a
        // double.
        bool fitsInt = !number->isFloatingPoint() && number->kind() == NSNumber::Kind::Signed &&
                       number->longLongValue() == number->intValue();
        return fitsInt ? NSNumber::numberWithInt(string->intValue()) : NSNumber::numberWithDouble(string->doubleValue());
    }
    if (cast<NSDate>(sample))
        return NSDate_TQExtensions::initWithXMLString(string);
    if (cast<NSData>(sample)) {
        NSLog(NS("+[TQPreference coerceStringValue:toTypeOfPropertyListValue: unimplemented conversion to NSData"));
        return nullptr;
    }
    if (cast<NSArray>(sample) || cast<NSDictionary>(sample)) {
        // The text alone decides what is parsed: the result is not compared with the sample, so
        // dictionary text given with an array sample comes back as a dictionary. Text that raises
        // NSException while being parsed gives null.
        try {
            return propertyListFromOpenStepText(string);
        } catch (const NSException&) {
            return nullptr;
        }
    }
    return nullptr;
}

id TQPreference::controller() {
    std::lock_guard guard(_lock);
    return _controller;
}

Ref<NSString> TQPreference::controllerKey() {
    std::lock_guard guard(_lock);
    return _controllerKey;
}

void TQPreference::setController_key(NSObject* controller, NSString* controllerKey) {
    // Controller and key change under one hold, so a set on another thread cannot combine the new
    // controller with the old key.
    std::lock_guard guard(_lock);
    _controller = controller;
    _controllerKey = controllerKey ? cast<NSString>(controllerKey->copy()) : nullptr;
}

id TQPreference::objectValue() {
    Shared& state = shared();
    // A refresh only fills the cache, so the value is checked again afterwards; a registration in
    // between makes it stale once more and costs another round.
    for (;;) {
        id value;
        {
            std::lock_guard guard(_lock);
            value = _generation == state.generation.load() ? _value : state.notLoaded;
        }
        // The marker is compared by identity, because null is a legal cached result meaning that
        // there is neither a value nor a default.
        if (value != state.notLoaded)
            return value;
        // Called after the preference's lock is released, since refresh takes the global lock
        // first.
        refresh();
    }
}

void TQPreference::refresh() {
    Shared& state = shared();
    uint32_t generation;
    id value;
    {
        // Counter and value are read under one hold of the lock that also guards increments, so
        // the value is never labelled with a generation that began after it was read.
        std::lock_guard guard(state.lock);
        generation = state.generation.load();
        value = state.defaults->objectForKey(_key);
    }
    std::lock_guard guard(_lock);
    _value = value;
    // A refresh that follows a removed value finds the same generation and keeps the cached
    // default; only a new registration makes the default doubtful.
    if (generation != _generation) {
        _defaultValue = nullptr;
        _generation = generation;
    }
}

id TQPreference::defaultObjectValue() {
    Shared& state = shared();
    {
        std::lock_guard guard(_lock);
        // Only refresh advances _generation. After a registration, a default cached here is
        // therefore dropped and looked up again on each call until the value itself is read.
        if (_defaultValue && _generation != state.generation.load())
            _defaultValue = nullptr;
        if (_defaultValue)
            return _defaultValue;
    }
    id value = state.defaults->volatileDomainForName(NSRegistrationDomain)->objectForKey(_key);
    std::lock_guard guard(_lock);
    // A null default looks the same as an empty cache, so a key without a registered default is
    // looked up on every call.
    if (!_defaultValue)
        _defaultValue = value;
    return value;
}

bool TQPreference::hasNonDefaultValue() {
    // Reading the value first brings _generation up to date, which lets the default read next use
    // the cache.
    id value = objectValue();
    id defaultValue = defaultObjectValue();
    if (value == defaultValue)
        return false;
    // Null and the null object both count as empty, so one against the other is no difference.
    if ((!value || isNull(value)) && (!defaultValue || isNull(defaultValue)))
        return false;
    return !value || !value->isEqual(defaultValue);
}

void TQPreference::restoreDefaultValue() { setObjectValue(nullptr); }

Ref<NSString> TQPreference::stringValue() {
    id value = objectValue();
    return value ? value->description() : nullptr;
}

Ref<NSArray> TQPreference::arrayValue() { return cast<NSArray>(objectValue()); }

// The elements are not checked to be strings. The call is virtual, so an enumerated preference
// raises here under the name arrayValue.
Ref<NSArray> TQPreference::stringArrayValue() { return arrayValue(); }

Ref<NSDictionary> TQPreference::dictionaryValue() { return cast<NSDictionary>(objectValue()); }

Ref<NSData> TQPreference::dataValue() { return cast<NSData>(objectValue()); }

int32_t TQPreference::intValue() {
    return numericValue<int32_t>(objectValue(), &NSNumber::intValue, [](NSString* s) { return s->intValue(); });
}

NSInteger TQPreference::integerValue() { return intValue(); }

uint32_t TQPreference::unsignedIntValue() {
    // Text is read as 64 bits and then cut to 32, so "3000000000" keeps its value and "-1" becomes
    // 4294967295.
    return numericValue<uint32_t>(objectValue(), &NSNumber::unsignedIntValue,
                                  [](NSString* s) { return static_cast<uint32_t>(s->longLongValue()); });
}

NSUInteger TQPreference::unsignedIntegerValue() { return unsignedIntValue(); }

float TQPreference::floatValue() {
    return numericValue<float>(objectValue(), &NSNumber::floatValue, [](NSString* s) { return s->floatValue(); });
}

double TQPreference::doubleValue() {
    return numericValue<double>(objectValue(), &NSNumber::doubleValue, [](NSString* s) { return s->doubleValue(); });
}

bool TQPreference::boolValue() {
    return numericValue<bool>(objectValue(), &NSNumber::boolValue, [](NSString* s) { return s->boolValue(); });
}

int32_t TQPreference::enumeratedValue() { raiseWrongKind("enumeratedValue", "non-enumerated"); }

void TQPreference::setEnumeratedValue(int32_t) { raiseWrongKind("setEnumeratedValue:", "non-enumerated"); }

void TQPreference::setObjectValue(NSObject* value) {
    storeObjectValue(value);
    // Posted once storeObjectValue has given up its hold of the lock, and also when the new value
    // equals the old one. If the store throws, no notice goes out.
    shared().center->postNotificationName_object(TQPreferenceDidChangeNotification, this);
}

void TQPreference::storeObjectValue(NSObject* value) {
    Shared& state = shared();
    // Held to the end, so that concurrent sets reach the cache, the defaults and the controller in
    // the same order. It must be recursive because the controller may set this preference again
    // from inside its update.
    std::lock_guard guard(_lock);
    Ref<NSString> controllerKeyPath;
    // With controller key "settings" and key "Mirrored" the path is "settings.Mirrored"; without a
    // controller key it is the key alone.
    if (_controller)
        controllerKeyPath = _controllerKey ? NSString::stringWithFormat(NS("%@.%@"), _controllerKey, _key) : _key;
    id stored = value ? value->copy() : nullptr;
    // The cache is filled before the controller runs and not again afterwards, so if the
    // controller sets another value from inside its update, that later value is the one that
    // remains.
    if (stored)
        _value = stored;
    // The controller's own update may set this preference again on this thread; that inner set
    // is not passed back to the controller.
    bool updatesController = _controller && !_updatingController;
    if (updatesController)
        _updatingController = true;
    try {
        if (stored)
            state.defaults->setObject_forKey(stored, _key);
        else
            state.defaults->removeObjectForKey(_key);
        if (updatesController)
            _controller->setValue_forKeyPath(stored, controllerKeyPath);
    } catch (...) {
        // The flag must be cleared on failure too, or no later set would reach the controller.
        if (updatesController)
            _updatingController = false;
        throw;
    }
    if (updatesController)
        _updatingController = false;
    // After a removal the cache cannot tell which value applies now, so the next read asks the
    // defaults, which answer with the registered default if there is one.
    if (!stored)
        _value = state.notLoaded;
}

// A null argument removes the user's value, as it does in the other setters that take an object.
void TQPreference::setStringValue(NSString* value) { setObjectValue(value); }

void TQPreference::setArrayValue(NSArray* value) { setObjectValue(value); }

void TQPreference::setDictionaryValue(NSDictionary* value) { setObjectValue(value); }

void TQPreference::setDataValue(NSData* value) { setObjectValue(value); }

void TQPreference::setIntValue(int32_t value) { setObjectValue(NSNumber::numberWithInt(value)); }

void TQPreference::setIntegerValue(NSInteger value) { setObjectValue(NSNumber::numberWithInteger(value)); }

void TQPreference::setUnsignedIntValue(uint32_t value) { setObjectValue(NSNumber::numberWithUnsignedInt(value)); }

void TQPreference::setUnsignedIntegerValue(NSUInteger value) {
    setObjectValue(NSNumber::numberWithUnsignedInteger(value));
}

void TQPreference::setFloatValue(float value) { setObjectValue(NSNumber::numberWithFloat(value)); }

void TQPreference::setDoubleValue(double value) { setObjectValue(NSNumber::numberWithDouble(value)); }

void TQPreference::setBoolValue(bool value) { setObjectValue(NSNumber::numberWithBool(value)); }

// Equality looks at the key only, whatever the subclass or value, and hash uses the same key so
// that the two agree.
bool TQPreference::isEqual(NSObject* other) {
    auto* preference = cast<TQPreference>(other);
    return preference && preference->_key->isEqual(_key);
}

NSUInteger TQPreference::hash() { return _key->hash(); }

void TQPreference::raiseWrongKind(const char* operation, const char* kind) {
    NSException::raise_format(NSInvalidArgumentException, NS("-%s called on %s %@ (%@)"), operation, kind,
                              shortDescription(this), _key);
}
