/*
 * Finds bundles, records their versions and passes their registrations to the classes named in
 * them. registerKnownBundles drives the work: it reads the configuration, registers the main
 * bundle, then the bundles on the search path, then extra configuration files. Each step passes
 * bundle descriptions, dictionaries with a bundle, a path or a reason for being invalid, to
 * registerBundles, which hands the registrations on to registerDictionary_forBundle and
 * registerItems. One process-wide state holds the configuration, the known bundles and the
 * versions. The configuration must be read first, since registerBundles does nothing without it.
 */
#include "foundation/Preferences/TQBundleRegistry.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "foundation/Base/NSError+KZExtensions.h"
#include "foundation/CoreFoundationExtensions/TQCreatePropertyListFromFile.h"
#include "foundation/OpenStepExtensions/NSObject+TQExtensions.h"
#include "foundation/OpenStepExtensions/NSString+TQReplacement.h"
#include "foundation/Preferences/NSUserDefaults+TQExtensions.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/NSUserDefaults.h"

VORN_DEFINE_CLASS(TQBundleRegistry, TQObject)

namespace {

// Keys of a bundle description: the bundle object, the path where it was found, and a reason text
// whose mere presence keeps the bundle from being registered.
NSString* const BundleKey = NS("bundle");
NSString* const PathKey = NS("path");
NSString* const InvalidKey = NS("invalid");

struct RegistryState {
    // Null until the configuration has been read.
    Ref<NSDictionary> configuration;
    bool logging = false;
    Ref<NSMutableArray> knownBundles = NSMutableArray::array();
    // Lists of descriptions by owner, null until the first one is noted.
    Ref<NSMutableDictionary> additionalBundles;
    // Version text by bundle identifier, or by file name for a bundle that has no identifier.
    Ref<NSMutableDictionary> softwareVersions = NSMutableDictionary::dictionary();
    Ref<NSArray> standardPath;
};

RegistryState& state() {
    // The user defaults become a registration target on the first use of the state, before any
    // bundle's registrations can look the class up. The state is never freed.
    static RegistryState* const registry = [] {
        TQBundleRegistryTarget::registerForClass(NSUserDefaults::classObject(),
                                                 NSUserDefaults_TQExtensions::bundleRegistryTarget());
        return new RegistryState;
    }();
    return *registry;
}

Ref<NSString> localized(NSString* text) {
    // The text is both the key and the fallback, so it appears unchanged when the table has no
    // entry for it.
    return NSObject_TQExtensions::bundle(TQBundleRegistry::classObject())
        ->localizedStringForKey_value_table(text, text, NS("TarvelFoundation"));
}

// Brings a path to one spelling, with the tilde and symbolic links resolved, so that paths can be
// compared as text.
Ref<NSString> standardized(NSString* path) {
    return stringByStandardizingPath(stringByResolvingSymlinksInPath(stringByExpandingTildeInPath(path)));
}

Ref<NSString> environmentValue(NSString* name, void*) {
    const char* value = std::getenv(name->UTF8String().c_str());
    return value ? NSString::stringWithUTF8String(value) : nullptr;
}

// "$(NAME)" replaced by the process environment's value of NAME; an undefined name stays.
Ref<NSString> withEnvironmentValues(NSString* path) {
    return stringByReplacingKeys_startingDelimiter_endingDelimiter_context(path, &environmentValue, NS("$("), NS(")"),
                                                                          nullptr);
}

// Needs the configuration to have been read, since it is used without a null test. Extensions are
// written without the dot.
Ref<NSArray> bundleExtensions() {
    Ref<NSArray> configured = cast<NSArray>(state().configuration->objectForKey(NS("BundleExtensions")));
    return configured ? configured : NSArray::arrayWithObject(NS("tarvel"));
}

// Registers each "defaults" resource of the bundle with the user defaults directly, without an
// entry in TQRegistrations. A file that cannot be parsed or holds no dictionary is logged, and the
// others are still taken.
void registerDefaultsResources(NSBundle* bundle) {
    Ref<NSArray> paths = bundle->pathsForResourcesOfType_inDirectory(NS("defaults"), nullptr);
    for (const id& object : *paths) {
        auto* path = static_cast<NSString*>(object.get());
        Ref<NSError> error;
        id contents = TQCreatePropertyListFromFile(path, 0, &error);
        if (!contents)
            NSLog(NS("Unable to parse %@ as a property list: %@"), path, error ? toPropertyList(error) : nullptr);
        else if (auto* defaults = cast<NSDictionary>(contents))
            NSUserDefaults_TQExtensions::registerItemName_bundle_description(NS("defaultsDictionary"), bundle,
                                                                             defaults);
        else
            NSLog(NS("Contents of %@ is not a dictionary."), path);
    }
}

void registerItems(NSString* className, NSDictionary* items, NSBundle* bundle, NSString* bundleName) {
    // The class and its target are looked up before the items are examined, so a wrong class name
    // is logged even when the items are missing.
    Class* cls = Class::named(className);
    if (!cls) {
        NSLog(NS("TQBundleRegistry warning: registration class '%@' from bundle '%@' not found."), className,
              bundleName);
        return;
    }
    TQBundleRegistryTarget* target = TQBundleRegistryTarget::forClass(cls);
    if (!target) {
        NSLog(NS("TQBundleRegistry warning: registration class '%@' from bundle '%@' doesn't accept registrations"),
              className, bundleName);
        return;
    }
    if (!items)
        return;
    for (const auto& entry : *items) {
        // A key that is not a string becomes a null name, and the target decides what to do with
        // it.
        auto* itemName = cast<NSString>(entry.key);
        // Each item has its own try, so one that raises is logged and the remaining items are
        // still registered.
        try {
            target->registerItemName_bundle_description(itemName, bundle, entry.value);
        } catch (const NSException& exception) {
            NSLog(NS("+[%@ registerItemName:%@ bundle:%@ description:%@]: %@"), cls, itemName, bundle, entry.value,
                  exception.reason());
        }
    }
}

}  // namespace

void TQBundleRegistry::registerKnownBundles() {
    readConfigDictionary();
    // The main bundle goes first for two reasons. It is then among the known bundles that the
    // search leaves out, and the defaults it registers are in place before standardPath reads
    // "SearchPaths" from the user defaults.
    registerBundles(linkedBundles());
    registerBundles(_bundlesFromStandardPath());
    registerAdditionalRegistrations();
}

void TQBundleRegistry::readConfigDictionary() {
    RegistryState& registry = state();
    Ref<NSDictionary> configuration =
        cast<NSDictionary>(NSBundle::mainBundle()->objectForInfoDictionaryKey(NS("TQBundleRegistryConfig")));
    // An empty dictionary stands in for a missing one, because null means that the configuration
    // has not been read and would stop registerBundles.
    registry.configuration = configuration ? configuration : NSDictionary::dictionary();
    auto* logging = cast<NSNumber>(registry.configuration->objectForKey(NS("LogBundleRegistration")));
    registry.logging = logging && logging->boolValue();
}

Ref<NSArray> TQBundleRegistry::linkedBundles() {
    // The description carries no "path", so the comparison with the bundle's own path is skipped
    // for the main bundle.
    return NSArray::arrayWithObject(NSDictionary::dictionaryWithPairs(
        {{BundleKey, NSBundle::mainBundle()}, {NS("loaded"), NS("YES")}, {NS("preloaded"), NS("YES")}}));
}

Ref<NSArray> TQBundleRegistry::standardPath() {
    RegistryState& registry = state();
    // The first answer is kept for good, even an empty one. A call made before the configuration
    // and the defaults are in place fixes the list too early.
    if (registry.standardPath)
        return registry.standardPath;
    // The user defaults win over the configuration; the two lists are not merged.
    Ref<NSArray> paths = cast<NSArray>(NSUserDefaults::standardUserDefaults()->objectForKey(NS("SearchPaths")));
    if (!paths && registry.configuration)
        paths = cast<NSArray>(registry.configuration->objectForKey(NS("SearchPaths")));
    Ref<NSMutableArray> kept = NSMutableArray::array();
    if (paths) {
        for (const id& path : *paths) {
            // "AppWrapper" entries are dropped here. Other entries are kept unchecked, and those
            // that are not strings are rejected when the path is searched.
            if (!path->isEqual(NS("AppWrapper")))
                kept->addObject(path);
        }
    }
    registry.standardPath = kept.get();
    return registry.standardPath;
}

Ref<NSArray> TQBundleRegistry::_bundlesFromStandardPath() {
    // Gathers the paths already known, both as found and as the bundle itself reports them, so
    // that a search does not return the same bundle again.
    Ref<NSMutableSet> ignored = NSMutableSet::set();
    for (const id& object : *knownBundles()) {
        auto* description = cast<NSDictionary>(object);
        if (!description)
            continue;
        if (auto* path = cast<NSString>(description->objectForKey(PathKey)))
            ignored->addObject(standardized(path));
        if (auto* bundle = cast<NSBundle>(description->objectForKey(BundleKey)))
            ignored->addObject(standardized(bundle->bundlePath()));
    }
    Ref<NSMutableArray> bundles = NSMutableArray::array();
    for (const id& object : *standardPath()) {
        // The try is inside the loop, so an entry that is not a path, or whose search raises, is
        // logged and the next one is still searched.
        try {
            auto* directory = cast<NSString>(object);
            if (!directory)
                NSException::raise_format(NSInvalidArgumentException, NS("%@ is not a path"), object);
            // Null means that the directory could not be opened or held no matching bundle;
            // neither stops the search.
            if (Ref<NSArray> found = bundlesInDirectory_ignoringPaths(withEnvironmentValues(directory), ignored))
                bundles->addObjectsFromArray(found);
        } catch (const NSException& exception) {
            NSLog(NS("+[TQBundleRegistry bundlesFromStandardPath]: %@"), exception.reason());
        }
    }
    return bundles;
}

Ref<NSArray> TQBundleRegistry::bundlesInDirectory_ignoringPaths(NSString* directory, NSSet* ignoringPaths) {
    Ref<NSString> folder = stringByExpandingTildeInPath(directory);
    // A relative directory is taken from the main bundle: "PlugIns" with the main bundle at
    // "/Apps/Demo.app" becomes "/Apps/Demo.app/PlugIns".
    if (!isAbsolutePath(folder))
        folder = stringByAppendingPathComponent(stringByStandardizingPath(NSBundle::mainBundle()->bundlePath()), folder);

    std::vector<Ref<NSString>> names;
    std::error_code error;
    std::filesystem::directory_iterator entries(folder->UTF8String(), error);
    // With the error code form a missing directory gives an error here instead of an exception,
    // and the caller just gets null.
    if (error)
        return nullptr;
    for (const auto& entry : entries) {
        if (Ref<NSString> name = NSString::stringWithUTF8String(entry.path().filename().string()))
            names.push_back(name);
    }
    // Directory iteration has no set order. Sorting by name makes the bundles register in the same
    // order each time.
    std::sort(names.begin(), names.end(),
              [](const Ref<NSString>& a, const Ref<NSString>& b) { return a->compare(b) == NSOrderedAscending; });

    Ref<NSArray> extensions = bundleExtensions();
    Ref<NSMutableArray> bundles = NSMutableArray::array();
    for (const Ref<NSString>& name : names) {
        Ref<NSString> path = stringByAppendingPathComponent(folder, name);
        if (!extensions->containsObject(pathExtension(name)) || (ignoringPaths && ignoringPaths->containsObject(path)))
            continue;
        Ref<NSMutableDictionary> description = NSMutableDictionary::dictionary();
        description->setObject_forKey(path, PathKey);
        if (Ref<NSBundle> bundle = NSBundle::bundleWithPath(path)) {
            description->setObject_forKey(bundle, BundleKey);
            if (NSObject* text = bundle->objectForInfoDictionaryKey(NS("CFBundleGetInfoString")))
                description->setObject_forKey(text, NS("text"));
        } else {
            // The entry is still returned, so an invalid bundle shows up among the known bundles
            // with its reason, though registerBundles does not register it.
            description->setObject_forKey(localized(NS("Not a valid bundle")), InvalidKey);
        }
        bundles->addObject(description);
    }
    return bundles->count() ? Ref<NSArray>(bundles) : nullptr;
}

void TQBundleRegistry::registerBundles(NSArray* descriptions) {
    RegistryState& registry = state();
    if (!registry.configuration || !descriptions)
        return;
    // Added before any registration runs, so a target that asks for the known bundles already
    // finds this whole batch. Nothing removes duplicates: passing the same descriptions twice
    // lists them twice.
    registry.knownBundles->addObjectsFromArray(descriptions);
    for (const id& object : *descriptions) {
        auto* description = cast<NSDictionary>(object);
        auto* bundle = description ? cast<NSBundle>(description->objectForKey(BundleKey)) : nullptr;
        // Entries that are not dictionaries, have no bundle or are marked invalid stay in the list
        // but register nothing.
        if (!bundle || description->objectForKey(InvalidKey))
            continue;
        Ref<NSString> path = standardized(bundle->bundlePath());
        NSString* identifier = bundle->bundleIdentifier();
        // Without an identifier the file name serves as the name: "/Library/Demo.tarvel" is
        // recorded as "Demo".
        Ref<NSString> name = identifier && identifier->length()
                                 ? Ref<NSString>(identifier)
                                 : stringByDeletingPathExtension(lastPathComponent(path));
        NSDictionary* info = bundle->infoDictionary();

        // The older key wins when it holds a string, and its use is logged. Otherwise the bundle's
        // CFBundleVersion is taken.
        auto* version = cast<NSString>(info->objectForKey(NS("TQSoftwareVersion")));
        if (version)
            NSLog(NS("TQBundleRegistry: Deprecated TQSoftwareVersion key found in %@"), path);
        else
            version = cast<NSString>(info->objectForKey(NS("CFBundleVersion")));
        // An empty or missing version is not recorded, so version checks see the bundle as absent;
        // "unknown" is only for the log line below.
        if (version && version->length())
            registry.softwareVersions->setObject_forKey(version, name);
        else
            version = NS("unknown");

        auto* registrations = cast<NSDictionary>(info->objectForKey(NS("TQRegistrations")));
        if (registry.logging)
            NSLog(NS("TQBundleRegistry: Registering %@ (version %@) (%ld registrations)"), path, version,
                  registrations ? registrations->count() : 0);
        registerDictionary_forBundle(registrations, description);
    }
}

void TQBundleRegistry::registerDictionary_forBundle(NSDictionary* registrations, NSDictionary* description) {
    // A null description means that the registrations come from a configuration file. There is
    // then no bundle, no defaults resources are read, and the targets get a null bundle.
    auto* bundle = description ? cast<NSBundle>(description->objectForKey(BundleKey)) : nullptr;
    Ref<NSString> bundleName;
    if (bundle) {
        bundleName = bundle->bundlePath();
        auto* foundAt = cast<NSString>(description->objectForKey(PathKey));
        // A mismatch is only logged; registration goes on with the bundle's own path in the
        // messages.
        if (foundAt && !foundAt->isEqual(bundleName))
            NSLog(NS("TQBundleRegistry: warning: %@ != %@"), foundAt, bundleName);
        // Comes before the null test below, so a bundle without TQRegistrations still has its
        // defaults registered.
        registerDefaultsResources(bundle);
    } else {
        bundleName = localized(NS("local configuration file"));
    }
    if (!registrations)
        return;
    for (const auto& entry : *registrations) {
        if (auto* className = cast<NSString>(entry.key))
            registerItems(className, cast<NSDictionary>(entry.value), bundle, bundleName);
    }
}

void TQBundleRegistry::registerAdditionalRegistrations() {
    RegistryState& registry = state();
    auto* paths = registry.configuration ? cast<NSArray>(registry.configuration->objectForKey(
                                               NS("AdditionalRegistrations")))
                                         : nullptr;
    if (!paths)
        return;
    for (const id& object : *paths) {
        auto* path = cast<NSString>(object);
        if (!path)
            continue;
        // Environment names are replaced first, so a tilde that comes from a variable's value is
        // expanded too.
        Ref<NSString> file = stringByExpandingTildeInPath(withEnvironmentValues(path));
        // No error is asked for: a file that gives no dictionary is passed over without a message
        // from here.
        if (auto registrations = cast<NSDictionary>(TQCreatePropertyListFromFile(file, 0, nullptr)))
            registerDictionary_forBundle(registrations, nullptr);
    }
}

Ref<NSArray> TQBundleRegistry::knownBundles() {
    RegistryState& registry = state();
    // Without additional bundles the caller gets the registry's own array, which grows with later
    // registrations. Otherwise it gets a new array that does not.
    if (!registry.additionalBundles || !registry.additionalBundles->count())
        return registry.knownBundles;
    Ref<NSMutableArray> all = NSMutableArray::arrayWithArray(registry.knownBundles);
    for (const auto& entry : *registry.additionalBundles)
        all->addObjectsFromArray(cast<NSArray>(entry.value));
    return all;
}

// Lists bundles found by other means under their owner. They appear in knownBundles and are left
// out of later searches, but nothing here registers them.
void TQBundleRegistry::noteAdditionalBundles_owner(NSArray* descriptions, NSObject* owner) {
    RegistryState& registry = state();
    if (!owner)
        return;
    if (!registry.additionalBundles)
        registry.additionalBundles = NSMutableDictionary::dictionary();
    // A new list replaces the owner's earlier one, and a null or empty list removes it. The copy
    // keeps later changes to the caller's array out of the registry.
    if (descriptions && descriptions->count())
        registry.additionalBundles->setObject_forKey(descriptions->copy(), owner);
    else
        registry.additionalBundles->removeObjectForKey(owner);
}

// Hands out the registry's own dictionary, so versions recorded later appear in it as well.
Ref<NSDictionary> TQBundleRegistry::softwareVersionDictionary() { return state().softwareVersions; }

// Answers whether all the required versions are present. No requirements, null or an empty
// dictionary, count as met.
bool TQBundleRegistry::haveSoftwareVersionsInDictionary(NSDictionary* requiredVersions) {
    RegistryState& registry = state();
    if (!requiredVersions)
        return true;
    for (const auto& entry : *requiredVersions) {
        NSObject* found = registry.softwareVersions->objectForKey(entry.key);
        if (registry.logging)
            NSLog(NS("TQBundleRegistry: Looking for version %@ of %@, found %@"), entry.value, entry.key, found);
        auto* required = cast<NSString>(entry.value);
        // A non-empty string must equal the recorded version exactly: a requirement of "1.2" is
        // not met by "1.3" or "1.2.0". An empty string, or a value that is not a string, asks only
        // that some version be recorded.
        bool met = required && required->length() ? found && found->isEqual(required) : found != nullptr;
        if (!met)
            return false;
    }
    return true;
}
