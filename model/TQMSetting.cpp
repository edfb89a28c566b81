/*
 * Keeps a setting's value as property-list data and holds the process-wide table of registered
 * defaults. Registrations fill the table, and value() decodes the stored data or turns to the
 * table when nothing is stored. A write goes from setValue() through key-value coding to
 * setValueData(), which tells the editing context and announces the change on its setting wrapper.
 * The table is shared under a lock; a small cache in each thread, checked against a generation
 * number, answers repeated reads without taking it.
 */
#include "model/TQMSetting.h"

#include <array>
#include <atomic>
#include <mutex>
#include <typeinfo>

#include "foundation/Preferences/TQBundleRegistryTarget.h"
#include "model/TQMEditingContext.h"
#include "model/TQMModelKeys.h"
#include "model/TQMSettingWrapper.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSNull.h"

VORN_DEFINE_CLASS(TQMSetting, TQMDatedObject)
VORN_PROPERTIES(TQMSetting, VORN_PROPERTY(valueData, &TQMSetting::valueData, &TQMSetting::setValueData))

namespace {

// Registrations run at launch and stores open on worker threads: the defaults take a lock.
// Each registration counts up the generation, which ends every thread's recent answers.
struct RegisteredDefaults {
    std::mutex lock;
    Ref<NSMutableDictionary> values = NSMutableDictionary::dictionary();
    std::atomic<uint64_t> generation{1};
};

RegisteredDefaults& registered() {
    // Allocated once and never deleted, so the table stays usable while other static objects are
    // destroyed at exit.
    static RegisteredDefaults* const shared = new RegisteredDefaults;
    return *shared;
}

// Every new task reads the same two defaults. A thread keeps its last few answers, by the
// address of an immutable key it holds on to, so that an address cannot come back as another key.
struct RecentDefault {
    // The shared count starts at 1, so 0 marks an entry that was never filled.
    uint64_t generation = 0;
    Ref<NSString> key;
    // Null is an answer too: the key had no default in that generation.
    id value;
};

constexpr size_t kRecentDefaults = 4;
struct RecentDefaults {
    std::array<RecentDefault, kRecentDefaults> entries;
    // Counts the writes; modulo 4 it picks the entry to replace, so the fifth write lands in entry
    // 0 again.
    size_t next = 0;
};

RecentDefaults& recentDefaults() {
    thread_local RecentDefaults perThread;
    return perThread;
}

class TQMSettingRegistration : public TQBundleRegistryTarget {
    void registerItemName_bundle_description(NSString* itemName, NSBundle* bundle, NSObject* description) override {
        TQMSetting::registerItemName_bundle_description(itemName, bundle, description);
    }
};

}  // namespace

TQ_BUNDLE_REGISTRY_TARGET(TQMSetting, TQMSettingRegistration)

void TQMSetting::registerItemName_bundle_description(NSString*, NSBundle*, NSObject* description) {
    // A description of another kind is ignored and leaves the generation as it was.
    auto* entries = cast<NSDictionary>(description);
    if (!entries)
        return;
    RegisteredDefaults& shared = registered();
    std::lock_guard guard(shared.lock);
    Ref<NSArray> keys = entries->allKeys();
    for (NSObject* key : *keys)
        shared.values->setObject_forKey(entries->objectForKey(key), key);
    // Raised after the entries are in and while the lock is held, so a thread that sees the new
    // number and then takes the lock finds the new values.
    shared.generation.fetch_add(1, std::memory_order_release);
}

Ref<NSDictionary> TQMSetting::registeredDefaults() {
    RegisteredDefaults& shared = registered();
    std::lock_guard guard(shared.lock);
    // Copied under the lock, so the caller can walk the result while registrations go on.
    return NSDictionary::dictionaryWithDictionary(shared.values);
}

id TQMSetting::registeredDefaultForKey(NSString* key) {
    if (!key)
        return nullptr;
    RegisteredDefaults& shared = registered();
    uint64_t generation = shared.generation.load(std::memory_order_acquire);
    RecentDefaults& recents = recentDefaults();
    // Compares addresses, not text. An equal key in another string object misses here and is found
    // by the table lookup below.
    for (const RecentDefault& recent : recents.entries)
        if (recent.key.get() == key && recent.generation == generation)
            return recent.value;
    std::lock_guard guard(shared.lock);
    id value = shared.values->objectForKey(key);
    // A mutable string could change its text at the same address, so only keys whose exact class
    // is NSString are kept.
    if (&typeid(*key) == &typeid(NSString)) {
        RecentDefault& recent = recents.entries[recents.next++ % kRecentDefaults];
        // The generation is read again under the lock, since a registration may have come after
        // the first load. If that load gave 5 and the table is now at 6, the entry must say 6 to
        // match on the next read.
        recent = {shared.generation.load(std::memory_order_relaxed), key, value};
    }
    return value;
}

id TQMSetting::value() {
    id data = valueData();
    if (!data || cast<NSNull>(data.get()))
        return registeredDefaultForKey(cast<NSString>(objectID()->primaryKey()));
    // Data that cannot be decoded gives null here, not the default; the wrapper's objectForKey()
    // adds that fallback.
    return propertyListForData(cast<NSData>(data.get()), cast<NSString>(objectID()->primaryKey()));
}

void TQMSetting::setValue(NSObject* value) {
    Ref<NSData> data;
    if (value && !cast<NSNull>(value))
        data = dataForPropertyList_format(value, NSPropertyListBinaryFormat_v1_0, cast<NSString>(objectID()->primaryKey()));
    setValue_forKey(data, TQMValueDataKey);
}

id TQMSetting::valueData() { return VYVObjectGetPrimitiveValueForKey(this, TQMValueDataKey); }

void TQMSetting::setValueData(NSData* data) {
    id old = VYVObjectGetPrimitiveValueForKey(this, TQMValueDataKey);
    // Equal data ends here, so neither the context nor any observer hears of it.
    if (VYVValuesAreEqual(old, data))
        return;
    auto* key = cast<NSString>(objectID()->primaryKey());
    auto* context = cast<TQMEditingContext>(editingContext());
    if (context)
        context->settingChanged();
    TQMSettingWrapper* wrapper = context ? context->settingWrapper() : nullptr;
    // A write from the wrapper's setObject_forKey() arrives with its key marked and already
    // announced. A change made directly on this object arrives unmarked and gets its notices here.
    if (wrapper && wrapper->isAnnouncingChangeForKey(key))
        wrapper = nullptr;
    // Sent before the write, while the wrapper still reads the old value; the matching notice
    // follows once it reads the new one.
    if (wrapper)
        wrapper->willChangeValueForKey(key);
    VYVObjectSetPrimitiveValueIfChanged(this, TQMValueDataKey, data, nullptr);
    if (wrapper)
        wrapper->didChangeValueForKey(key);
}

id TQMSetting::propertyListForData(NSData* data, NSString* key) {
    if (!data || cast<NSNull>(data))
        return nullptr;
    Ref<NSError> error;
    id value = NSPropertyListSerialization::propertyListWithData_options_format_error(data, 0, nullptr, &error);
    if (!value)
        NSLog(NS("TQMSetting: Warning: %@: Failed to parse property list: %@"), key, error ? error->localizedDescription() : nullptr);
    return value;
}

Ref<NSData> TQMSetting::dataForPropertyList_format(NSObject* value, NSPropertyListFormat format, NSString* key) {
    if (!value || cast<NSNull>(value))
        return nullptr;
    Ref<NSError> error;
    Ref<NSData> data = NSPropertyListSerialization::dataWithPropertyList_format_options_error(value, format, 0, &error);
    if (!data)
        NSLog(NS("TQMSetting: Warning: %@: Failed to serialize property list: %@"), key, error ? error->localizedDescription() : nullptr);
    return data;
}
