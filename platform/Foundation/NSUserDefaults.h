#pragma once
// The user's preferences, searched by domain: the argument domain (options "-name value" given
// to the process), the application domain (the values the user or the program set, kept in a
// property-list file in the application's container), then the registration domain (defaults
// registered at start). Safe to use from any thread.
//
// Each change of the application domain is written through to its file, atomically (a temporary
// file beside it, flushed to disk, then renamed over it); a write that fails is logged and
// retried with the next change or synchronize. Each change of a domain is announced with
// NSUserDefaultsDidChangeNotification on the default centre, on the changing thread, after the
// change. A file that cannot be read, or holds no dictionary, is moved aside under a name with
// ".corrupt" (kept, never deleted) and the application domain starts empty, so the registered
// defaults apply.
#include <mutex>

#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSString.h"

class NSArray;

inline constexpr NSString* NSArgumentDomain = NS("NSArgumentDomain");
inline constexpr NSString* NSRegistrationDomain = NS("NSRegistrationDomain");
inline constexpr NSString* NSUserDefaultsDidChangeNotification = NS("NSUserDefaultsDidChangeNotification");

class NSUserDefaults : public NSObject {
    VORN_DECLARE_CLASS(NSUserDefaults)
public:
    // Kept in memory only, with no arguments.
    NSUserDefaults();
    // Over the property-list file at the path (read now, written on each change) and the
    // process's arguments, in the order they were given.
    NSUserDefaults(NSString* path, NSArray* arguments);

    // Over "Preferences/<main bundle identifier>.plist" in the application's container and the
    // process's command line; in memory only when the container cannot be made.
    static NSUserDefaults* standardUserDefaults();

    // A set value, else the registered default, else null.
    Ref<NSObject> objectForKey(NSString* key);
    // Raises NSInvalidArgumentException for a value that is not a property list.
    void setObject_forKey(NSObject* value, NSString* key);
    void removeObjectForKey(NSString* key);
    // A number's or a string's boolean value; false when absent.
    bool boolForKey(NSString* key);
    void setBool_forKey(bool value, NSString* key);
    void registerDefaults(NSDictionary* defaults);
    // Writes what an earlier failed write left unwritten; false when the file cannot be written.
    bool synchronize();
    // Removes every value of the application domain at once (one write, one announcement), so
    // that the registered defaults apply again.
    void removeApplicationDomain();
    // Every domain's values in one dictionary, the searched domain winning for each key.
    Ref<NSDictionary> dictionaryRepresentation();
    // The values of NSArgumentDomain or NSRegistrationDomain; empty for any other name.
    Ref<NSDictionary> volatileDomainForName(NSString* name);

private:
    void readFile();
    void persist();
    bool writeUnwritten();
    void announceChange();

    std::mutex _lock;
    Ref<NSString> _path;
    Ref<NSDictionary> _arguments = NSDictionary::dictionary();
    Ref<NSMutableDictionary> _values = NSMutableDictionary::dictionary();
    Ref<NSMutableDictionary> _registered = NSMutableDictionary::dictionary();
    // Set by a change not yet on disk; guarded by _lock.
    bool _unwritten = false;
    // Held by the one thread writing the file.
    std::mutex _writeLock;
};
