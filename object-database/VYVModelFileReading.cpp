/*
 * Collects the open element's attributes into a dictionary of their own, to be looked up by name.
 */
#include "object-database/VYVModelFileReading.h"

Ref<NSDictionary> VYVAttributesOfCurrentElement(TQXMLCursor* cursor) {
    auto attributes = NSMutableDictionary::dictionary();
    TQXMLElement* element = cursor->currentElement();
    // With no list of names the result is an empty dictionary, not null.
    if (NSArray* names = element->attributeNames()) {
        for (const id& name : *names) {
            auto* key = static_cast<NSString*>(name.get());
            attributes->setValue_forKey(element->attributeNamed(key), key);
        }
    }
    return attributes;
}
