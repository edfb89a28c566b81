#pragma once
// Sorts the options of a picker by how well they match the typed filter, then by their place in
// the outline. A subclass decides what an option's result is: an object answering "match" (a
// TQMCompletionMatch) and "object" (a model object with a "rankPath").
#include "foundation/Base/TQObject.h"

class Class;

class TQMCompletionSorting : public TQObject {
    VORN_DECLARE_CLASS(TQMCompletionSorting)
public:
    // The results of the options, taken from the last to the first, that are not null, by
    // descending score, equal scores by rank path. The class must be a subclass.
    static Ref<NSArray> matchesFromOptions_filter(Class* cls, NSArray* options, NSString* filter);
    // The option's result, or null when it does not match; the filter is null or empty when the
    // picker has nothing typed. Subclasses supply it.
    virtual id _optionMatches_filter_nullFilter(NSObject* option, NSString* filter, bool nullFilter);
};
