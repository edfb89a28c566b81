#pragma once
// NSUserDefaults(TQExtensions): the user defaults accept the bundles' preference defaults.
#include "foundation/Preferences/TQBundleRegistryTarget.h"

struct NSUserDefaults_TQExtensions {
    // The item "defaultsDictionary" registers its description (a dictionary of preference key to
    // default value) with the standard user defaults and moves the preferences to a new cache
    // generation; every other item name is ignored.
    static void registerItemName_bundle_description(NSString* itemName, NSBundle* bundle, NSObject* description);
    // The registration target of the user defaults' class.
    static TQBundleRegistryTarget* bundleRegistryTarget();
};
