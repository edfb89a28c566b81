/*
 * Builds the two whitespace behaviours on first use and hands out the same object on later calls,
 * so a caller that changed one would change it for all users.
 */
#include "model/TQMContentsXML.h"

#include "model/RKXMLText.h"

TQXMLWhitespaceBehavior* TQMContentsReadableWhitespaceBehavior() {
    static TQXMLWhitespaceBehavior* const behavior = [] {
        auto readable = make<TQXMLWhitespaceBehavior>(TQXMLWhitespaceBehaviorTypeIgnore);
        readable->setBehavior_forElementName(TQXMLWhitespaceBehaviorTypePreserve, RKXMLLiteralElementName);
        // Giving up the reference keeps the object alive after the local one ends.
        return readable.leakRef();
    }();
    return behavior;
}

TQXMLWhitespaceBehavior* TQMContentsCompactWhitespaceBehavior() {
    static TQXMLWhitespaceBehavior* const behavior =
        make<TQXMLWhitespaceBehavior>(TQXMLWhitespaceBehaviorTypePreserve).leakRef();
    return behavior;
}
