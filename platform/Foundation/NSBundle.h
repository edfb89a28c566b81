#pragma once
// A folder of resources described by its "Info.plist". The system is one program with every
// class linked in, so the main bundle (by default the folder of the running executable) holds
// the code of every class, and a bundle never loads code: a class named in a bundle's property
// lists is found only among the compiled-in classes.
//
// Resources lie in the bundle folder itself, and localized ones in "<language>.lproj" folders
// inside it; a look-up tries the folder itself, then the user's language, then English.
#include <mutex>

#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSString.h"

class Class;
class NSArray;

class NSBundle : public NSObject {
    VORN_DECLARE_CLASS(NSBundle)
public:
    explicit NSBundle(NSString* path);

    // A bundle over an existing folder, or null.
    static Ref<NSBundle> bundleWithPath(NSString* path);
    static NSBundle* mainBundle();
    // Makes another folder the main bundle, for tests and for tools that run the system's code
    // from elsewhere; bundles once main stay valid for the rest of the process.
    static void setMainBundle(NSBundle* bundle);
    static NSBundle* bundleForClass(Class* cls);

    NSString* bundlePath() const { return _path; }
    // The contents of "Info.plist"; empty when it is missing or holds no dictionary.
    NSDictionary* infoDictionary();
    NSObject* objectForInfoDictionaryKey(NSString* key);
    // "CFBundleIdentifier" of the info dictionary, or null.
    NSString* bundleIdentifier();

    // The path of "<name>.<type>" (a type of null or "" adds no extension), or null.
    Ref<NSString> pathForResource_ofType(NSString* name, NSString* type);
    // The paths of the files with the extension in the bundle folder, or in the subfolder when
    // one is given, sorted by name.
    Ref<NSArray> pathsForResourcesOfType_inDirectory(NSString* type, NSString* subdirectory);
    // The text for the key in "<table>.strings" (table null: "Localizable"), for the user's
    // language and then English; without one, the value, or the key when the value is null or
    // empty.
    Ref<NSString> localizedStringForKey_value_table(NSString* key, NSString* value, NSString* table);

    Ref<NSString> description() override;

private:
    NSDictionary* stringsTable(NSString* table);

    Ref<NSString> _path;
    std::mutex _lock;
    Ref<NSDictionary> _infoDictionary;
    Ref<NSMutableDictionary> _stringsTables = NSMutableDictionary::dictionary();
};
