/*
 * Decodes a perspective's stored property list once, keeps the result in cached fields and answers
 * the accessors from them. Reading starts at the stored data, or at the registered built-in value
 * when there is none, and passes through _updateCachedValues; the view state and the mode's
 * settings are then looked up in the decoded dictionary. Writing runs the other way, from setValue
 * through binary data to setValueData, which drops the caches so that the next read decodes again.
 * The built-in values are one table for the whole process, and the lock covers only that table.
 */
#include "model/TQMPerspective.h"

#include <mutex>

#include "foundation/Preferences/TQBundleRegistryTarget.h"
#include "model/TQMAttachment.h"
#include "model/TQMEditingContext.h"
#include "model/TQMModelKeys.h"
#include "model/TQMPerspectiveWrapper.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNull.h"
#include "platform/Foundation/NSSet.h"

VORN_DEFINE_CLASS(TQMPerspective, TQMDatedObject)
VORN_PROPERTIES(TQMPerspective, VORN_PROPERTY(valueData, &TQMPerspective::valueData, &TQMPerspective::setValueData))

namespace {

// Registrations run at launch and stores open on worker threads: the built-ins take a lock.
struct RegisteredPerspectives {
    // Held for each read and write of values below.
    std::mutex lock;
    Ref<NSMutableDictionary> values = NSMutableDictionary::dictionary();
};

// Created on first use, so a registration at launch finds it whatever the order of static
// initialization. It is never deleted, so threads still running at exit can go on using it.
RegisteredPerspectives& registered() {
    static RegisteredPerspectives* const shared = new RegisteredPerspectives;
    return *shared;
}

// Adapts the registry's virtual call to the static method, which needs no perspective instance.
class TQMPerspectiveRegistration : public TQBundleRegistryTarget {
    void registerItemName_bundle_description(NSString* itemName, NSBundle* bundle, NSObject* description) override {
        TQMPerspective::registerItemName_bundle_description(itemName, bundle, description);
    }
};

// Typed lookup that gives null for a null dictionary, a missing key or a value of another class.
// Calls can therefore be nested without checks between the levels. The result is a plain pointer,
// so the dictionary has to outlive its use.
template <class T>
T* entry(NSDictionary* dictionary, NSString* key) {
    return dictionary ? cast<T>(dictionary->objectForKey(key)) : nullptr;
}

}  // namespace

TQ_BUNDLE_REGISTRY_TARGET(TQMPerspective, TQMPerspectiveRegistration)

void TQMPerspective::registerItemName_bundle_description(NSString*, NSBundle*, NSObject* description) {
    auto* entries = cast<NSDictionary>(description);
    if (!entries)
        return;
    RegisteredPerspectives& shared = registered();
    std::lock_guard guard(shared.lock);
    Ref<NSArray> keys = entries->allKeys();
    // Pairs other than a string with a dictionary are skipped one by one, and the rest still
    // register. A key registered again takes the later value.
    for (NSObject* key : *keys)
        if (cast<NSString>(key) && cast<NSDictionary>(entries->objectForKey(key)))
            shared.values->setObject_forKey(entries->objectForKey(key), key);
}

// Returns a copy made under the lock, so the caller can walk it while other threads register more.
Ref<NSDictionary> TQMPerspective::registeredPerspectives() {
    RegisteredPerspectives& shared = registered();
    std::lock_guard guard(shared.lock);
    return NSDictionary::dictionaryWithDictionary(shared.values);
}

id TQMPerspective::registeredValueForIdentifier(NSString* identifier) {
    if (!identifier)
        return nullptr;
    RegisteredPerspectives& shared = registered();
    std::lock_guard guard(shared.lock);
    return shared.values->objectForKey(identifier);
}

id TQMPerspective::valueData() { return VYVObjectGetPrimitiveValueForKey(this, TQMValueDataKey); }

// The order matters: announce the change, store the data, drop the caches, then announce that it
// is done.
void TQMPerspective::setValueData(NSData* data) {
    id old = valueData();
    // Equal data returns before any announcement, so observers hear nothing and the caches stay.
    if (VYVValuesAreEqual(old, data))
        return;
    NSString* key = persistentIdentifier();
    auto* context = cast<TQMEditingContext>(editingContext());
    TQMPerspectiveWrapper* wrapper = context ? context->perspectiveWrapper() : nullptr;
    // The wrapper is already announcing this key, so the change is being made within that
    // announcement and a second, nested pair is left out.
    if (wrapper && wrapper->isAnnouncingChangeForKey(key))
        wrapper = nullptr;
    if (wrapper)
        wrapper->willChangeValueForKey(key);
    VYVObjectSetPrimitiveValueIfChanged(this, TQMValueDataKey, data, nullptr);
    // Has to come before didChangeValueForKey, or an observer that reads the perspective in
    // response would get the old decoded value.
    _flushCachedValues();
    if (wrapper)
        wrapper->didChangeValueForKey(key);
}

void TQMPerspective::setValue(NSObject* value) {
    Ref<NSData> data;
    if (value && !cast<NSNull>(value))
        data = dataForPropertyList_format(value, NSPropertyListBinaryFormat_v1_0, persistentIdentifier());
    // The data is null for a null value, for NSNull and for a value that could not be serialized,
    // so each of these clears what was stored.
    setValue_forKey(data, TQMValueDataKey);
}

// Missing data gives null silently; only data that fails to parse is logged. The key serves just
// to name the perspective in the log.
id TQMPerspective::propertyListForData(NSData* data, NSString* key) {
    if (!data || cast<NSNull>(data))
        return nullptr;
    Ref<NSError> error;
    id value = NSPropertyListSerialization::propertyListWithData_options_format_error(data, 0, nullptr, &error);
    if (!value)
        NSLog(NS("TQMPerspective: Warning: %@: Failed to parse property list: %@"), key,
              error ? error->localizedDescription() : nullptr);
    return value;
}

Ref<NSData> TQMPerspective::dataForPropertyList_format(NSObject* value, NSPropertyListFormat format, NSString* key) {
    if (!value || cast<NSNull>(value))
        return nullptr;
    Ref<NSError> error;
    Ref<NSData> data = NSPropertyListSerialization::dataWithPropertyList_format_options_error(value, format, 0, &error);
    if (!data)
        NSLog(NS("TQMPerspective: Warning: %@: Failed to serialize property list: %@"), key,
              error ? error->localizedDescription() : nullptr);
    return data;
}

// Goes by the identifier alone, so a built-in perspective stays built-in after its own data has
// been stored.
bool TQMPerspective::isBuiltinPerspective() { return registeredValueForIdentifier(persistentIdentifier()) != nullptr; }

// _cachedLocalizedName is kept, since it derives from the identifier and not from the value.
void TQMPerspective::_flushCachedValues() {
    _cachedValue = nullptr;
    _cachedViewMode = nullptr;
    _cachedViewModeState = nullptr;
    _perspectiveFlags.inContextMode = false;
}

// _cachedValue tells whether the work is done, and the mode fields are filled in the same pass, so
// they must be flushed together with it.
void TQMPerspective::_updateCachedValues() {
    if (_cachedValue)
        return;
    NSString* identifier = persistentIdentifier();
    id data = valueData();
    // The built-in value is used only when no data is stored. Data that can't be decoded gives an
    // empty dictionary below, even for a built-in perspective.
    id decoded = data ? propertyListForData(cast<NSData>(data.get()), identifier) : registeredValueForIdentifier(identifier);
    Ref<NSDictionary> value = cast<NSDictionary>(decoded.get());
    // For a built-in perspective name() answers from the bundle without calling value(), so this
    // call does not recurse into the update.
    if (value && isBuiltinPerspective()) {
        NSString* localized = name();
        if (value->objectForKey(TQMPerspectiveNameKey) != localized) {
            // The name goes into a copy because the registered dictionary is shared and must keep
            // its own entry.
            Ref<NSMutableDictionary> renamed = NSMutableDictionary::dictionaryWithDictionary(value);
            renamed->setObject_forKey(localized, TQMPerspectiveNameKey);
            value = Ref<NSDictionary>(renamed);
        }
    }
    // An empty dictionary stands in for no value, so that value() is never null and the test at
    // the top does not decode again on each call.
    _cachedValue = value ? value : NSDictionary::dictionary();
    auto* mode = entry<NSString>(entry<NSDictionary>(_cachedValue, TQMPerspectiveViewStateKey), TQMPerspectiveViewModeKey);
    // Only a missing mode becomes "project". Another string is kept as the mode, and inContextMode
    // is then false.
    _cachedViewMode = mode ? mode : TQMPerspectiveProjectMode;
    _perspectiveFlags.inContextMode = _cachedViewMode->isEqualToString(TQMPerspectiveContextMode);
}

NSDictionary* TQMPerspective::value() {
    _updateCachedValues();
    return _cachedValue;
}

NSString* TQMPerspective::name() {
    if (isBuiltinPerspective()) {
        if (!_cachedLocalizedName) {
            NSBundle* bundle = NSBundle::mainBundle();
            NSString* identifier = persistentIdentifier();
            // The identifier is both the key and the default text, so a name missing from the
            // table shows as the identifier.
            _cachedLocalizedName = bundle ? bundle->localizedStringForKey_value_table(identifier, identifier,
                                                                                      NS("TQMPerspectiveNames"))
                                          : Ref<NSString>(identifier);
        }
        return _cachedLocalizedName;
    }
    return entry<NSString>(value(), TQMPerspectiveNameKey);
}

// With several attachments none can be singled out as the icon, so the answer is null, as with
// none.
TQMAttachment* TQMPerspective::iconAttachment() {
    id attachments = valueForKey(TQMAttachmentsKey);
    auto* set = cast<NSSet>(attachments.get());
    if (!set || set->count() != 1)
        return nullptr;
    // The context keeps the attachment registered while the perspective holds it.
    return cast<TQMAttachment>(set->anyObject());
}

NSString* TQMPerspective::iconNameInBundle() { return entry<NSString>(value(), TQMPerspectiveIconNameInBundleKey); }
NSDictionary* TQMPerspective::viewState() { return entry<NSDictionary>(value(), TQMPerspectiveViewStateKey); }
NSArray* TQMPerspective::focusedObjectIdentifiers() {
    return entry<NSArray>(viewState(), TQMPerspectiveFocusedObjectsKey);
}
NSString* TQMPerspective::searchFilter() { return entry<NSString>(viewState(), TQMPerspectiveSearchKey); }

NSString* TQMPerspective::viewMode() {
    _updateCachedValues();
    return _cachedViewMode;
}

bool TQMPerspective::inContextMode() {
    _updateCachedValues();
    return _perspectiveFlags.inContextMode;
}

// Settings are stored per mode under the mode's name, so in context mode this reads the "context"
// entry. The result, even when empty, is cached until the next flush.
NSDictionary* TQMPerspective::viewModeState() {
    if (!_cachedViewModeState) {
        auto* states = entry<NSDictionary>(viewState(), TQMPerspectiveViewModeStateKey);
        auto* settings = entry<NSDictionary>(states, viewMode());
        _cachedViewModeState = settings ? updatedViewModeSettings(settings) : NSDictionary::dictionary();
    }
    return _cachedViewModeState;
}

NSString* TQMPerspective::stringInViewModeState(NSString* key) { return entry<NSString>(viewModeState(), key); }

NSString* TQMPerspective::collationIdentifier() {
    NSString* collation = stringInViewModeState(TQMPerspectiveCollationKey);
    return collation ? collation : (inContextMode() ? NS("context") : NS("none"));
}

NSString* TQMPerspective::sortIdentifier() {
    NSString* sort = stringInViewModeState(TQMPerspectiveSortKey);
    return sort ? sort : (inContextMode() ? NS("project") : NS("none"));
}

NSString* TQMPerspective::sidebarFilter() { return stringInViewModeState(TQMPerspectiveSidebarFilterKey); }

// The array is new on each call, and empty when nothing is selected.
Ref<NSArray> TQMPerspective::sidebarSelectionPaths() {
    auto* selected = entry<NSArray>(entry<NSDictionary>(viewModeState(), TQMPerspectiveSidebarKey),
                                     TQMPerspectiveSidebarSelectedKey);
    Ref<NSMutableArray> paths = NSMutableArray::array();
    if (selected)
        for (NSObject* path : *selected)
            if (cast<NSArray>(path))
                paths->addObject(path);
    return paths;
}

// A second pass changes nothing, because the completion filters it writes, "incomplete" and
// "remaining", match neither old name.
Ref<NSDictionary> TQMPerspective::updatedViewModeSettings(NSDictionary* settings) {
    if (!settings)
        return nullptr;
    NSString* completion = entry<NSString>(settings, TQMPerspectiveActionCompletionFilterKey);
    NSString* flagged = entry<NSString>(settings, TQMPerspectiveActionFlaggedFilterKey);
    bool wasFlagged = flagged && flagged->isEqualToString(NS("flagged"));
    NSString* newCompletion = nullptr;
    NSString* newFlagged = nullptr;
    // Completion "due" with flag filter "flagged" becomes "incomplete" with "due-and-flagged";
    // with no flag filter it becomes "incomplete" with "due".
    if (completion && completion->isEqualToString(NS("due"))) {
        newCompletion = NS("incomplete");
        if (wasFlagged)
            newFlagged = NS("due-and-flagged");
        else if (flagged && flagged->isEqualToString(NS("unflagged")))
            newFlagged = NS("due-and-unflagged");
        else
            newFlagged = NS("due");
    } else if (completion && completion->isEqualToString(NS("due-or-flagged"))) {
        newCompletion = NS("remaining");
        newFlagged = wasFlagged ? NS("flagged") : NS("due-or-flagged");
    }
    // newFlagged is set wherever newCompletion is, so this one test covers both. Settings without
    // an old name are returned as they are, not copied.
    if (!newCompletion)
        return settings;
    // Changes a copy, since the settings are part of the cached value; entries such as the sort
    // and the sidebar carry over.
    Ref<NSMutableDictionary> updated = NSMutableDictionary::dictionaryWithDictionary(settings);
    updated->setObject_forKey(newCompletion, TQMPerspectiveActionCompletionFilterKey);
    updated->setObject_forKey(newFlagged, TQMPerspectiveActionFlaggedFilterKey);
    return updated;
}
