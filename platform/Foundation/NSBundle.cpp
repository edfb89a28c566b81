/*
 * Finds resources, property lists and localized texts in one folder on disk. Paths are looked up
 * anew on each call, while the info dictionary and the strings tables are read on first use and
 * then kept in the bundle under its own lock. The main bundle is shared by the whole process and
 * has a separate lock; it is the last entry of a list that only grows. Property lists of both
 * kinds go through one reader that turns a missing or unreadable file into null, which the callers
 * treat as empty.
 */
#include "platform/Foundation/NSBundle.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/NSPropertyListSerialization.h"
#include "platform/Foundation/OpenStepPropertyList.h"

VORN_DEFINE_CLASS(NSBundle, NSObject)

namespace {

std::mutex& mainBundleLock() {
    static std::mutex lock;
    return lock;
}

// Every bundle that was ever main, the current one last; kept so that none goes away.
std::vector<Ref<NSBundle>>& mainBundles() {
    // Allocated once and not deleted, so no destructor at exit releases bundles that others still
    // reach through plain pointers.
    static auto* const bundles = new std::vector<Ref<NSBundle>>();
    return *bundles;
}

// stat follows symbolic links, so a link to a folder counts as a folder; a path that does not
// exist is neither folder nor file.
bool isDirectory(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool isFile(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

// The user's language from the locale settings ("de_CH.UTF-8" gives "de"), or null.
std::string userLanguage() {
    // The first variable that is set and not empty decides, even when it names no language: LC_ALL
    // "C.UTF-8" is cut to "C" and gives an empty result, whatever LANG says.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value)
            continue;
        std::string language(value);
        language = language.substr(0, language.find_first_of("_.@"));
        return language == "C" || language == "POSIX" ? std::string() : language;
    }
    return {};
}

// The folders searched for resources, most specific last: the bundle folder, the user's
// language, English.
std::vector<std::string> resourceFolders(const std::string& root) {
    std::vector<std::string> folders{root};
    std::string language = userLanguage();
    // English is added below in any case, so it is left out here to keep the folder from being
    // searched twice.
    if (!language.empty() && language != "en")
        folders.push_back(root + "/" + language + ".lproj");
    folders.push_back(root + "/en.lproj");
    return folders;
}

// Tries the binary and XML forms first and then the OpenStep text form. Text that does not parse
// raises inside and comes back as null, so a broken file looks the same to callers as a missing
// one.
id propertyListAtPath(const std::string& path) {
    Ref<NSData> data = NSData::dataWithContentsOfFile(NSString::stringWithUTF8String(path));
    if (!data)
        return nullptr;
    if (id binaryOrXML = NSPropertyListSerialization::propertyListWithData_options_format_error(data, 0, nullptr,
                                                                                                nullptr))
        return binaryOrXML;
    // Strings tables are often saved with a byte-order mark, which is not part of the text.
    std::string_view bytes = data->view();
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    Ref<NSString> text = NSString::stringWithUTF8String(bytes);
    if (!text)
        return nullptr;
    try {
        return propertyListFromOpenStepText(text);
    } catch (const NSException&) {
        return nullptr;
    }
}

}  // namespace

NSBundle::NSBundle(NSString* path) : _path(path) {}

Ref<NSBundle> NSBundle::bundleWithPath(NSString* path) {
    if (!path || !isDirectory(path->UTF8String()))
        return nullptr;
    return make<NSBundle>(path);
}

// The lock is held while the first bundle is made, so two threads cannot each add one. If
// setMainBundle ran earlier, the executable's folder is not looked up at all; if its link cannot
// be read, the current folder is used. The plain pointer stays valid because the list keeps its
// reference.
NSBundle* NSBundle::mainBundle() {
    std::lock_guard guard(mainBundleLock());
    std::vector<Ref<NSBundle>>& bundles = mainBundles();
    if (bundles.empty()) {
        std::error_code error;
        std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
        std::string folder = error ? std::filesystem::current_path(error).string() : executable.parent_path().string();
        bundles.push_back(make<NSBundle>(NSString::stringWithUTF8String(folder)));
    }
    return bundles.back();
}

void NSBundle::setMainBundle(NSBundle* bundle) {
    if (!bundle)
        NSException::raise(NSInvalidArgumentException, NS("the main bundle cannot be null"));
    std::lock_guard guard(mainBundleLock());
    // Adding instead of replacing keeps earlier main bundles alive; setting one of them again
    // simply adds another entry.
    mainBundles().push_back(bundle);
}

// The class plays no part, so the answer changes with setMainBundle.
NSBundle* NSBundle::bundleForClass(Class*) { return mainBundle(); }

NSDictionary* NSBundle::infoDictionary() {
    std::lock_guard guard(_lock);
    if (!_infoDictionary) {
        Ref<NSDictionary> info = cast<NSDictionary>(propertyListAtPath(_path->UTF8String() + "/Info.plist"));
        // An empty dictionary is stored on failure too, so the file is not tried again and callers
        // can use the result without a null check.
        _infoDictionary = info ? info : NSDictionary::dictionary();
    }
    return _infoDictionary;
}

NSObject* NSBundle::objectForInfoDictionaryKey(NSString* key) { return infoDictionary()->objectForKey(key); }

NSString* NSBundle::bundleIdentifier() {
    return cast<NSString>(objectForInfoDictionaryKey(NS("CFBundleIdentifier")));
}

Ref<NSString> NSBundle::pathForResource_ofType(NSString* name, NSString* type) {
    if (!name)
        return nullptr;
    std::string file = name->UTF8String();
    if (type && type->length())
        file += "." + type->UTF8String();
    // The first match wins, so a file in the bundle folder hides one of the same name in a
    // language folder.
    for (const std::string& folder : resourceFolders(_path->UTF8String())) {
        std::string candidate = folder + "/" + file;
        // A resource may be a package: a document is a folder of files.
        if (isFile(candidate) || (type && type->length() && isDirectory(candidate)))
            return NSString::stringWithUTF8String(candidate);
    }
    return nullptr;
}

Ref<NSArray> NSBundle::pathsForResourcesOfType_inDirectory(NSString* type, NSString* subdirectory) {
    std::string folder = _path->UTF8String();
    if (subdirectory && subdirectory->length())
        folder += "/" + subdirectory->UTF8String();
    std::string suffix = type && type->length() ? "." + type->UTF8String() : std::string();
    std::vector<std::string> names;
    std::error_code error;
    // A folder that cannot be opened sets the error and yields no entries, so the result is an
    // empty array.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::string name = entry.path().filename().string();
        // The name must be longer than the suffix, so a file called just ".txt" is not of type
        // "txt". An empty suffix matches every file; folders are left out.
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
            isFile(entry.path().string()))
            names.push_back(name);
    }
    // The iterator gives entries in no particular order.
    std::sort(names.begin(), names.end());
    Ref<NSMutableArray> paths = NSMutableArray::array();
    for (const std::string& name : names) {
        if (Ref<NSString> path = NSString::stringWithUTF8String(folder + "/" + name))
            paths->addObject(path);
    }
    return paths;
}

// The table name must not be null. The merged table is kept even when no file was found, and it
// keeps the language in force at its first use. The mutex is not recursive, so this must not be
// called with the bundle's lock held.
NSDictionary* NSBundle::stringsTable(NSString* table) {
    std::lock_guard guard(_lock);
    if (auto* loaded = cast<NSDictionary>(_stringsTables->objectForKey(table)))
        return loaded;
    // Merged from the least to the most preferred table: the bundle folder's, English, the
    // user's language.
    std::vector<std::string> folders = resourceFolders(_path->UTF8String());
    // Swaps the path look-up order so that later entries overwrite earlier ones: {root, de, en}
    // becomes {root, en, de}. With only {root, en} nothing moves.
    std::rotate(folders.begin() + 1, folders.end() - 1, folders.end());
    Ref<NSMutableDictionary> merged = NSMutableDictionary::dictionary();
    for (const std::string& folder : folders) {
        if (auto strings = cast<NSDictionary>(propertyListAtPath(folder + "/" + table->UTF8String() + ".strings")))
            merged->addEntriesFromDictionary(strings);
    }
    // The cache owns the table from here on; hand out its entry, not the local reference.
    _stringsTables->setObject_forKey(merged, table);
    return cast<NSDictionary>(_stringsTables->objectForKey(table));
}

Ref<NSString> NSBundle::localizedStringForKey_value_table(NSString* key, NSString* value, NSString* table) {
    if (!key)
        return value && value->length() ? Ref<NSString>(value) : NSString::string();
    // An entry that is not a string counts as missing and falls through to the value or the key.
    if (auto* text = cast<NSString>(stringsTable(table ? table : NS("Localizable"))->objectForKey(key)))
        return text;
    return value && value->length() ? value : key;
}

Ref<NSString> NSBundle::description() {
    return NSString::stringWithFormat(NS("NSBundle <%@> (loaded)"), _path);
}
