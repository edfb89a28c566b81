#pragma once
// The base object of the base library. It describes itself through a debug dictionary; nested
// descriptions past the third level shrink to the short description.
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSString.h"

class KZObject : public NSObject {
    VORN_DECLARE_CLASS(KZObject)
public:
    // Subclasses call the base and add their own keys.
    virtual Ref<NSMutableDictionary> debugDictionary();
    // The class name and the address: "<ClassName: 0x...>".
    virtual Ref<NSString> shortDescription();

    Ref<NSString> descriptionWithLocale_indent(NSObject* locale, NSUInteger level) override;
    Ref<NSString> description() override;
};
