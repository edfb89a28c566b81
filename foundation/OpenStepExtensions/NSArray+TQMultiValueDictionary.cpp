/*
 * Sends the selector to each element and files the element under the answer in a new multi-value
 * dictionary, in array order. A null array gives an empty dictionary rather than null.
 */
#include "foundation/OpenStepExtensions/NSArray+TQMultiValueDictionary.h"

Ref<TQMultiValueDictionary> groupBySelector(NSArray* self, SEL selector) {
    auto groups = make<TQMultiValueDictionary>();
    for (const id& element : self ? self->objects() : std::vector<id>())
        groups->addObject_forKey(element, sendMessage<id>(element, selector));
    return groups;
}

Ref<TQMultiValueDictionary> groupBySelector_withObject(NSArray* self, SEL selector, NSObject* argument) {
    auto groups = make<TQMultiValueDictionary>();
    for (const id& element : self ? self->objects() : std::vector<id>())
        groups->addObject_forKey(element, sendMessage<id>(element, selector, argument));
    return groups;
}
