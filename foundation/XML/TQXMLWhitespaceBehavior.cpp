/*
 * Keeps a table of whitespace behaviours by element name, beside one default for the whole
 * instance. Auto is not stored in the table: setting it erases the entry, so the name falls back
 * to the default, which need not be Auto itself.
 */
#include "foundation/XML/TQXMLWhitespaceBehavior.h"

#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(TQXMLWhitespaceBehavior, NSObject)

TQXMLWhitespaceBehavior* TQXMLWhitespaceBehavior::autoWhitespaceBehavior() {
    static TQXMLWhitespaceBehavior* const shared = make<TQXMLWhitespaceBehavior>().leakRef();
    return shared;
}

TQXMLWhitespaceBehavior* TQXMLWhitespaceBehavior::ignoreWhitespaceBehavior() {
    static TQXMLWhitespaceBehavior* const shared =
        make<TQXMLWhitespaceBehavior>(TQXMLWhitespaceBehaviorTypeIgnore).leakRef();
    return shared;
}

void TQXMLWhitespaceBehavior::setBehavior_forElementName(TQXMLWhitespaceBehaviorType behavior, NSString* name) {
    // The key is a copy of the characters, so an entry does not depend on the name object staying
    // alive.
    std::u16string key(name->characters());
    if (behavior == TQXMLWhitespaceBehaviorTypeAuto)
        _nameToBehavior.erase(key);
    else
        _nameToBehavior[std::move(key)] = behavior;
}

TQXMLWhitespaceBehaviorType TQXMLWhitespaceBehavior::behaviorForElementName(NSString* name) const {
    // A null name has no characters to look up, so it gets the default.
    if (_nameToBehavior.empty() || !name)
        return _defaultBehavior;
    auto found = _nameToBehavior.find(name->characters());
    return found == _nameToBehavior.end() ? _defaultBehavior : found->second;
}
