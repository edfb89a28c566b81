#pragma once
// The node kinds the tree operations treat themselves, told apart by class without a dynamic
// cast for the common exact classes: writing, copying and tearing down big trees meets them
// once per node.
#include "foundation/XML/TQXMLFrozenElement.h"
#include "platform/Foundation/NSMutableString.h"

enum class TQXMLNodeKind { Element, FrozenElement, String, Other };

inline TQXMLNodeKind TQXMLNodeKindOf(NSObject* node) {
    Class* cls = node->objectClass();
    if (cls == TQXMLElement::classObject())
        return TQXMLNodeKind::Element;
    if (cls == NSString::classObject() || cls == NSMutableString::classObject())
        return TQXMLNodeKind::String;
    if (cls == TQXMLFrozenElement::classObject())
        return TQXMLNodeKind::FrozenElement;
    if (cast<TQXMLElement>(node))
        return TQXMLNodeKind::Element;
    if (cast<TQXMLFrozenElement>(node))
        return TQXMLNodeKind::FrozenElement;
    if (cast<NSString>(node))
        return TQXMLNodeKind::String;
    return TQXMLNodeKind::Other;
}
