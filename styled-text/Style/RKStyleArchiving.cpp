// The XML and property-list forms of a style.
#include "foundation/XML/TQXMLCursor.h"
#include "foundation/XML/TQXMLDocument.h"
#include "platform/Foundation/NSLog.h"
#include "styled-text/Style/RKNamedStyleList.h"
#include "styled-text/Style/RKStyleAttributeRegistry.h"
#include "styled-text/Style/RKStyleContext.h"
#include "styled-text/Style/RKStyleStrings.h"

namespace {

// This key sits in the same dictionary as the attribute keys, so it is also met when the reader
// walks all entries. It is passed over there only as long as no attribute is registered under the
// same name.
inline constexpr NSString* InheritedStylesPropertyListKey = NS("inheritedStyles");

// Holds a style's change notifications off while it is read, however the read ends.
struct SilencedStyle {
    // A plain pointer that does not keep the style alive: the style must outlast this object,
    // whose destructor still calls it.
    RKStyle* style;
    explicit SilencedStyle(RKStyle* silenced) : style(silenced) { style->disableChangeNotifications(); }
    ~SilencedStyle() { style->enableChangeNotifications(); }
};

// Resolves the reference element the cursor has open. The identifier is tried first and the name
// only when that fails, so a reference still finds a style that was renamed since it was written.
// Returns null when neither leads to a style in the list; each failed lookup is logged.
RKNamedStyle* inheritedStyleOfReference(TQXMLCursor* cursor, RKNamedStyleList* list, NSDictionary* mapping) {
    NSString* identifier = cursor->attributeNamed(NS("idref"));
    NSString* name = cursor->attributeNamed(NS("name"));
    RKNamedStyle* found = nullptr;
    if (identifier) {
        // After a merge, an identifier from the other document may stand for a style already in
        // this list, and the mapping gives the one to look up instead. An identifier without an
        // entry is used as it stands, as is any identifier when there is no mapping.
        if (auto* mapped = cast<NSString>(mapping ? mapping->objectForKey(identifier) : nullptr))
            identifier = mapped;
        found = list->styleWithUniqueIdentifier(identifier);
        if (!found)
            NSLog(NS("Unable to locate named style with identifier '%@' -- will fall back to check for name '%@'"),
                  identifier, name);
    }
    if (!found && name) {
        found = list->styleNamed(name);
        if (!found)
            NSLog(NS("Unable to locate named style '%@'"), name);
    }
    return found;
}

}  // namespace

// Writes references first, then local values. The registry's definitions must already have been
// appended to the document, because marking a definition has no effect before its element exists.
void RKStyle::appendXML_referencedAttributes(TQXMLDocument* document, Ref<NSMutableSet>* referencedAttributes) {
    document->pushElement(xmlElementName());
    for (const Ref<RKNamedStyle>& inherited : _inheritedStyles) {
        // A reference is only of use if its target is in the same document. A style not recorded
        // as written there is left out, or its idref would point at nothing.
        if (!RKNamedStyleList::hasWrittenStyle_toDocument(inherited, document))
            continue;
        document->pushElement(NS("inherited-style"));
        document->setAttribute_string(NS("name"), inherited->name());
        document->setAttribute_string(NS("idref"), inherited->identifier());
        document->popElement();
    }
    // Sorting makes the output independent of the order in which values were set: italic, size,
    // family comes out as font-family, font-italic, font-size.
    Ref<NSArray> keys = copyLocallyDefinedAttributeKeys()->sortedArrayUsingComparator(
        [](NSObject* a, NSObject* b) { return cast<NSString>(a)->compare(cast<NSString>(b)); });
    for (const id& key : *keys) {
        RKStyleAttribute* attribute = registry()->attributeWithKey(key);
        if (!attribute || attribute->internal())
            continue;
        // Both marks are needed for the archive to explain this value: one for the attribute's
        // definition, one for the registry that holds it.
        attribute->markReferencedInArchive();
        registry()->markReferencedInArchive();
        // The set is made at the first value written, so a caller that passed a null reference
        // still has null afterwards if the style had nothing to archive. Passing no pointer at all
        // means the caller does not want the set.
        if (referencedAttributes) {
            if (!*referencedAttributes)
                *referencedAttributes = NSMutableSet::set();
            (*referencedAttributes)->addObject(attribute);
        }
        document->pushElement(NS("value"));
        document->setAttribute_string(NS("key"), cast<NSString>(key.get()));
        attribute->appendXML_forValue(document, localValueForAttributeKey(key));
        document->popElement();
    }
    document->popElement();
}

// The cursor must stand on the style element itself, not on its parent; _readFromXML raises
// NSInvalidArgumentException otherwise.
Ref<RKStyle> RKStyle::styleFromXML(TQXMLCursor* cursor, RKStyleContext* context, NSArray* cascadeStyles,
                                   bool allowRedundantValues, NSMutableSet* referencedAttributes) {
    Ref<RKStyle> style = styleWithContext(context, cascadeStyles);
    style->setAllowsRedundantValues(allowRedundantValues);
    style->_readFromXML(cursor, referencedAttributes);
    return style;
}

// Works in two stages: values are stored as their elements are met, while inherited styles are
// only collected and then linked in one go after the last child. The order of references and
// values in the element therefore does not matter.
void RKStyle::_readFromXML(TQXMLCursor* cursor, NSMutableSet* referencedAttributes) {
    if (!cursor->name()->isEqualToString(xmlElementName()))
        RKStyleRaise(NSInvalidArgumentException, NS("Expected a '%@' element in the cursor, but got '%@' (path = '%@')"),
                     xmlElementName(), cursor->name(), cursor->currentPath());
    RKStyleAttributeRegistry* attributes = registry();
    RKNamedStyleList* list = _context->namedStyleList();
    NSDictionary* mapping = list->namedStyleIdentifierMappingForLastMerge();
    // Taken after the name check, so the raise for a wrong element happens before any
    // notifications are turned off.
    SilencedStyle silenced(this);
    std::vector<id> inherited;
    // Children may be text as well as elements, for instance white space between tags; the cast
    // gives null for those and they are skipped.
    while (NSObject* child = cursor->nextChild()) {
        auto* element = cast<TQXMLElement>(child);
        if (!element)
            continue;
        if (element->name()->isEqualToString(NS("inherited-style"))) {
            // The reference's attributes are read through the cursor, so the element has to be
            // opened first. It is closed again whether or not a style was found, or the loop would
            // go on inside it.
            cursor->openElement();
            if (RKNamedStyle* found = inheritedStyleOfReference(cursor, list, mapping))
                inherited.push_back(found);
            cursor->closeElement();
        } else if (element->name()->isEqualToString(NS("value"))) {
            NSString* key = element->attributeNamed(NS("key"));
            RKStyleAttribute* attribute = attributes->attributeWithKey(key);
            // The key is checked before the element is opened, so leaving here needs no matching
            // close and the cursor simply moves to the next sibling.
            if (!attribute) {
                NSLog(NS("Unrecognized style attribute key '%@'"), key);
                continue;
            }
            // Internal values are never archived, and their kind cannot read one.
            if (attribute->internal())
                continue;
            cursor->openElement();
            id value;
            // The exception is stopped here so that closeElement below still runs and the
            // remaining children are read. With "perhaps" for a yes/no attribute, value stays null
            // and only that entry is lost.
            try {
                value = attribute->copyValueFromXML(cursor);
            } catch (const NSException&) {
                // A value its kind cannot read is left out.
            }
            cursor->closeElement();
            if (!value)
                continue;
            storeLocalValue(value, key);
            // Reached only for values actually stored, so the set does not name attributes whose
            // values were unreadable.
            if (referencedAttributes)
                referencedAttributes->addObject(attribute);
        }
    }
    // A reference that would break the rules of links (a cycle made through a merge, a second
    // reference to the same style) comes from another document: it is dropped, not raised.
    std::vector<id> linkable;
    // None of the candidates is linked yet, so repeats are looked for among those already
    // accepted. For references A, B, A the result is A, B: the first mention keeps its place and
    // the later one is dropped.
    for (const id& candidate : inherited) {
        auto* style = cast<RKNamedStyle>(candidate.get());
        bool repeated = std::find(linkable.begin(), linkable.end(), candidate) != linkable.end();
        if (repeated || !canAssociateStyle(style)) {
            NSLog(NS("Dropping the reference to the named style '%@', which this style cannot inherit"), style->name());
            continue;
        }
        linkable.push_back(candidate);
    }
    if (!linkable.empty())
        setInheritedStylesFromVector(std::move(linkable));
}

// Inherited styles are recorded by name alone, without identifiers, in the order they are
// inherited. With none, the entry is absent rather than an empty array.
Ref<NSMutableDictionary> RKStyle::newPropertyListRepresentationIncludingInheritedStyles(bool includeInherited) {
    Ref<NSMutableDictionary> propertyList = NSMutableDictionary::dictionary();
    if (includeInherited && !_inheritedStyles.empty()) {
        Ref<NSMutableArray> names = NSMutableArray::array();
        for (const Ref<RKNamedStyle>& style : _inheritedStyles)
            names->addObject(style->name());
        propertyList->setObject_forKey(names, InheritedStylesPropertyListKey);
    }
    Ref<NSArray> keys = copyLocallyDefinedAttributeKeys();
    for (const id& key : *keys) {
        RKStyleAttribute* attribute = registry()->attributeWithKey(key);
        if (!attribute || attribute->internal())
            continue;
        // A kind may have no representation for a value; the null then leaves the key out.
        if (id representation = attribute->copyPropertyListRepresentationForValue(localValueForAttributeKey(key)))
            propertyList->setObject_forKey(representation, key);
    }
    return propertyList;
}

Ref<RKStyle> RKStyle::styleWithPropertyListRepresentation(NSDictionary* propertyList, RKStyleContext* context,
                                                          NSArray* cascadeStyles, bool allowRedundantValues) {
    // Stays null when the list has no entry for inherited styles, and is an empty array when it
    // has one but no name in it is known here.
    Ref<NSMutableArray> inherited;
    if (auto* names = cast<NSArray>(propertyList->objectForKey(InheritedStylesPropertyListKey))) {
        inherited = NSMutableArray::array();
        for (const id& name : *names) {
            // A name this context does not know is dropped without a log line, and the local
            // values are still read.
            if (RKNamedStyle* style = context->namedStyleList()->styleNamed(cast<NSString>(name.get())))
                inherited->addObject(style);
        }
    }
    return styleWithPropertyListRepresentation_inheritedStyles(propertyList, context, cascadeStyles, inherited,
                                                              allowRedundantValues);
}

Ref<RKStyle> RKStyle::styleWithPropertyListRepresentation_inheritedStyles(NSDictionary* propertyList,
                                                                          RKStyleContext* context,
                                                                          NSArray* cascadeStyles,
                                                                          NSArray* inheritedStyles,
                                                                          bool allowRedundantValues) {
    Ref<RKStyle> style = styleWithContext(context, cascadeStyles);
    style->setAllowsRedundantValues(allowRedundantValues);
    // Links are made before the values, so each setValue_forAttributeKey call below works on a
    // style that already inherits.
    style->setInheritedStyles(inheritedStyles);
    Ref<NSArray> keys = propertyList->allKeys();
    // Unlike the XML reader, this goes through setValue_forAttributeKey, so values are validated
    // rather than stored as they stand. The try surrounds one entry, so a bad one does not cost
    // the others.
    for (const id& key : *keys) {
        RKStyleAttribute* attribute = style->registry()->attributeWithKey(key);
        if (!attribute || attribute->internal())
            continue;
        // Like a value element, an entry its kind cannot read is left out.
        try {
            style->setValue_forAttributeKey(attribute->copyValueFromPropertyList(propertyList->objectForKey(key)), key);
        } catch (const NSException&) {
        }
    }
    return style;
}
