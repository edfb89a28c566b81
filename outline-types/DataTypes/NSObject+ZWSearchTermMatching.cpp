#include "outline-types/DataTypes/NSObject+ZWSearchTermMatching.h"

#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSAttributedString.h"

namespace {

bool nothingMatches(NSObject*, NSString*) { return false; }

bool stringMatches(NSString* self, NSString* term) {
    return term && self->rangeOfString_options(term, NSCaseInsensitiveSearch | NSNumericSearch).location !=
                       static_cast<NSUInteger>(NSNotFound);
}

bool attributedStringMatches(NSAttributedString* self, NSString* term) { return stringMatches(self->string(), term); }

[[maybe_unused]] const bool registered = [] {
    registerMethod<&nothingMatches>(NSObject::classObject(), "matchesStringSearchTerm:");
    registerMethod<&stringMatches>(NSString::classObject(), "matchesStringSearchTerm:");
    registerMethod<&attributedStringMatches>(NSAttributedString::classObject(), "matchesStringSearchTerm:");
    return true;
}();

}  // namespace

bool matchesStringSearchTerm(NSObject* self, NSString* term) {
    return sendMessage<bool>(self, "matchesStringSearchTerm:", term);
}
