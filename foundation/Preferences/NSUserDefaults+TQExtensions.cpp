/*
 * Connects the bundle registry to the standard user defaults. The registry calls the target
 * object, which forwards to the static method, where one item name is accepted and its dictionary
 * registered.
 */
#include "foundation/Preferences/NSUserDefaults+TQExtensions.h"

#include "foundation/Preferences/TQPreference.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSUserDefaults.h"

namespace {

class UserDefaultsRegistration : public TQBundleRegistryTarget {
public:
    void registerItemName_bundle_description(NSString* itemName, NSBundle* bundle, NSObject* description) override {
        NSUserDefaults_TQExtensions::registerItemName_bundle_description(itemName, bundle, description);
    }
};

}  // namespace

void NSUserDefaults_TQExtensions::registerItemName_bundle_description(NSString* itemName, NSBundle*,
                                                                      NSObject* description) {
    // A null name, which the registry passes on for a key that is not a string, is ignored like an
    // unknown one.
    if (!itemName || !itemName->isEqual(NS("defaultsDictionary")))
        return;
    auto* defaults = cast<NSDictionary>(description);
    // Raises for a description of the wrong type; the registry catches this for items listed in a
    // bundle, logs it and goes on.
    if (!defaults)
        NSException::raise_format(NSInvalidArgumentException, NS("registered defaults must be a dictionary, not %@"),
                                  description);
    NSUserDefaults::standardUserDefaults()->registerDefaults(defaults);
    // Must follow the registration, so that preferences read again from here on see the new
    // defaults.
    TQPreference::recacheRegisteredKeys();
}

TQBundleRegistryTarget* NSUserDefaults_TQExtensions::bundleRegistryTarget() {
    // Never freed, so the plain pointer given to the registry stays valid.
    static UserDefaultsRegistration* const target = new UserDefaultsRegistration;
    return target;
}
