#pragma once
// Registers at launch what the bundles ask for: the preference defaults of their "defaults"
// resources and the items of their Info.plist entry "TQRegistrations" (class name to item name
// to description), each handed to the registration target of the class it names.
//
// The application bundle always registers; further bundles come only from the search folders
// that the main bundle's "TQBundleRegistryConfig" or the user default "SearchPaths" names, and
// files named by the configuration's "AdditionalRegistrations" register last. A later
// registration of a preference key replaces an earlier one: within a bundle the "defaults"
// resources come before its Info.plist items, the application bundle before the search
// folders' bundles. Bundles are data only: a class they name is looked up among the classes
// compiled into the program, and nothing found in a bundle is executed.
//
// A bundle description is a dictionary: "bundle" (the NSBundle), "path" (as found in a search
// folder), "loaded" and "preloaded" ("YES", on the application bundle's), "text" (the bundle's
// "CFBundleGetInfoString") and "invalid" (for a folder entry that is not a bundle).
//
// Nothing here stops the launch: each failure is logged and the work goes on with the next
// file, class, item or folder. The class-wide state has no lock: the registry runs on the main
// thread during launch.
#include "foundation/Base/TQObject.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSSet.h"

class TQBundleRegistry : public TQObject {
    VORN_DECLARE_CLASS(TQBundleRegistry)
public:
    // The launch entry: reads the configuration, registers the application bundle, the bundles
    // of the standard path, then the additional registrations.
    static void registerKnownBundles();
    // Reads "TQBundleRegistryConfig" (an empty configuration without one) and its
    // "LogBundleRegistration" switch.
    static void readConfigDictionary();
    // One description: the main bundle, loaded and preloaded.
    static Ref<NSArray> linkedBundles();
    // The user default "SearchPaths" when it is an array, else the configuration's, less the
    // entries "AppWrapper"; worked out once.
    static Ref<NSArray> standardPath();
    static Ref<NSArray> _bundlesFromStandardPath();
    // The descriptions of the entries of the folder with a bundle extension ("BundleExtensions",
    // else "tarvel"), in sorted order, leaving out the paths to ignore; null when the folder
    // cannot be listed or has none. A relative folder is taken inside the main bundle.
    static Ref<NSArray> bundlesInDirectory_ignoringPaths(NSString* directory, NSSet* ignoringPaths);
    // Records the descriptions as known and registers each valid one; nothing before the
    // configuration has been read.
    static void registerBundles(NSArray* descriptions);
    // The "defaults" resources of the description's bundle, then the registrations dictionary.
    static void registerDictionary_forBundle(NSDictionary* registrations, NSDictionary* description);
    static void registerAdditionalRegistrations();

    // The known bundles followed by every owner's additional bundles.
    static Ref<NSArray> knownBundles();
    // Records a non-empty array under the owner; an empty or null one removes the owner's.
    static void noteAdditionalBundles_owner(NSArray* descriptions, NSObject* owner);
    // Bundle identifier to version.
    static Ref<NSDictionary> softwareVersionDictionary();
    // Whether every identifier has the required version; an empty or absent requirement asks for
    // any recorded version.
    static bool haveSoftwareVersionsInDictionary(NSDictionary* requiredVersions);
};
