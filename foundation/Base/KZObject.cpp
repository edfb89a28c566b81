#include "foundation/Base/KZObject.h"

#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(KZObject, NSObject)

Ref<NSMutableDictionary> KZObject::debugDictionary() {
    auto dictionary = NSMutableDictionary::dictionary();
    dictionary->setObject_forKey(shortDescription(), NS("__self__"));
    return dictionary;
}

Ref<NSString> KZObject::shortDescription() { return NSObject::description(); }

Ref<NSString> KZObject::descriptionWithLocale_indent(NSObject* locale, NSUInteger level) {
    if (level > 2)
        return shortDescription();
    return debugDictionary()->descriptionWithLocale_indent(locale, level);
}

Ref<NSString> KZObject::description() { return descriptionWithLocale_indent(nullptr, 0); }
