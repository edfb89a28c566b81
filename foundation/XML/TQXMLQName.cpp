/*
 * Holds a namespace and a local name copied at construction, with no way to change them later, so
 * a name's hash and equality stay fixed while it serves as a dictionary key.
 */
#include "foundation/XML/TQXMLQName.h"

#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(TQXMLQName, TQObject)

namespace {
Ref<NSString> copyOrEmpty(NSString* text) {
    return text ? Ref<NSString>(cast<NSString>(text->copy())) : NSString::string();
}
}  // namespace

TQXMLQName::TQXMLQName(NSString* namespaceName, NSString* name)
    : _namespace(copyOrEmpty(namespaceName)), _name(copyOrEmpty(name)) {}

bool TQXMLQName::isEqualToQName(TQXMLQName* other) const {
    if (other == this)
        return true;
    // Local names are short and tell most names apart; namespaces are long and mostly shared.
    return other && _name->isEqualToString(other->_name) && _namespace->isEqualToString(other->_namespace);
}

bool TQXMLQName::isEqual(NSObject* other) {
    auto* qname = cast<TQXMLQName>(other);
    return qname && isEqualToQName(qname);
}

// Built from the same two strings isEqualToQName compares, so equal names hash alike.
NSUInteger TQXMLQName::hash() { return _namespace->hash() ^ _name->hash(); }

Ref<NSString> TQXMLQName::shortDescription() {
    return NSString::stringWithFormat(NS("<%@ -- %@>"), _namespace, _name);
}
