/*
 * Matches an object against a search term by messages registered per class at load time. The
 * NSObject entry answers false, so objects of other classes can be asked too and simply do not
 * match.
 */
#include "outline-types/DataTypes/NSObject+ZWSearchTermMatching.h"

#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSAttributedString.h"

namespace {

bool nothingMatches(NSObject*, NSString*) { return false; }

// A null term matches nothing. The term may stand anywhere in the string, in upper or lower case.
bool stringMatches(NSString* self, NSString* term) {
    return term && self->rangeOfString_options(term, NSCaseInsensitiveSearch | NSNumericSearch).location !=
                       static_cast<NSUInteger>(NSNotFound);
}

// Shares the string rule, so styled and plain text match alike.
bool attributedStringMatches(NSAttributedString* self, NSString* term) { return stringMatches(self->string(), term); }

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] const bool searchKeysRegistered = [] {
    registerMethod<&nothingMatches>(NSObject::classObject(), "matchesStringSearchTerm:");
    registerMethod<&stringMatches>(NSString::classObject(), "matchesStringSearchTerm:");
    registerMethod<&attributedStringMatches>(NSAttributedString::classObject(), "matchesStringSearchTerm:");
    return true;
}();
VORN_LOAD_TIME_REGISTRATION_END

}  // namespace

bool matchesStringSearchTerm(NSObject* self, NSString* term) {
    return sendMessage<bool>(self, "matchesStringSearchTerm:", term);
}
