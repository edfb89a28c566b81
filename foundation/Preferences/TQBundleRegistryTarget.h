#pragma once
// The registration protocol of the bundle registry: a class that accepts the items that bundles
// name for it under "TQRegistrations" registers a target for itself, and the registry hands it
// each item with the bundle (null for a registration that comes from no bundle) and the item's
// description. A class without a target of its own answers with its nearest superclass's.
//
//     class TQMSettingsRegistration : public TQBundleRegistryTarget {
//         void registerItemName_bundle_description(NSString* item, NSBundle* bundle, NSObject* description) override;
//     };
//     TQ_BUNDLE_REGISTRY_TARGET(TQMSettings, TQMSettingsRegistration)
#include "platform/Foundation/LoadTimeRegistration.h"

class Class;
class NSBundle;
class NSObject;
class NSString;

class TQBundleRegistryTarget {
public:
    virtual ~TQBundleRegistryTarget() = default;
    virtual void registerItemName_bundle_description(NSString* itemName, NSBundle* bundle, NSObject* description) = 0;

    // The target of the class or its nearest superclass, or null when the class accepts none.
    static TQBundleRegistryTarget* forClass(Class* cls);
    // The target lives for the rest of the process.
    static void registerForClass(Class* cls, TQBundleRegistryTarget* target);
};

#define TQ_BUNDLE_REGISTRY_TARGET(Name, Target)                                            \
    VORN_LOAD_TIME_REGISTRATION_BEGIN                                                      \
    [[maybe_unused]] static const bool tq_bundle_registry_target_##Name =                  \
        (TQBundleRegistryTarget::registerForClass(Name::classObject(), new Target), true); \
    VORN_LOAD_TIME_REGISTRATION_END
