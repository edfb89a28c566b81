/*
 * Adds to a style a name, an identifier and a place in an order. Both initialisers and setName
 * refuse a null name, while the identifier may be null until a registry supplies one. The strings
 * are held as copies, so a caller may go on changing its own. Of the three, only the name changes
 * with notices and undo.
 */
#include "styled-text/Style/RKNamedStyle.h"

#include "foundation/Base/KZProgrammerErrors.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSUndoManager.h"
#include "styled-text/Style/RKStyleStrings.h"

VORN_DEFINE_CLASS(RKNamedStyle, RKStyle)

void RKNamedStyle::requireName(NSString* name) {
    if (!name)
        RKStyleRaise(NSInvalidArgumentException, NS("Named style must start with a non-nil name."));
}

void RKNamedStyle::initWithContext_identifier_name(RKStyleContext* context, NSString* identifier, NSString* name) {
    requireName(name);
    initWithContext_cascadeStyles(context, nullptr);
    _identifier = identifier ? NSString::stringWithString(identifier) : nullptr;
    _name = NSString::stringWithString(name);
}

Ref<RKNamedStyle> RKNamedStyle::namedStyleWithContext(RKStyleContext* context, NSString* identifier, NSString* name) {
    auto style = make<RKNamedStyle>();
    style->initWithContext_identifier_name(context, identifier, name);
    return style;
}

void RKNamedStyle::initFromXML_context_identifier_name(TQXMLCursor* cursor, RKStyleContext* context,
                                                       NSString* identifier, NSString* name) {
    // Checked before the cursor is touched, so a missing name raises with nothing read.
    requireName(name);
    initWithContext_cascadeStyles(context, nullptr);
    _readFromXML(cursor, nullptr);
    _identifier = identifier ? NSString::stringWithString(identifier) : nullptr;
    _name = NSString::stringWithString(name);
}

void RKNamedStyle::setName(NSString* name) {
    requireName(name);
    if (_name && _name->isEqualToString(name))
        return;
    Ref<NSString> copy = NSString::stringWithString(name);
    performChange_withAction(RKStyleChangeName, [this, copy] {
        if (NSUndoManager* undo = undoManager()) {
            // The old name is taken before it is overwritten. Undo goes back through setName,
            // which records its own inverse: after "Heading" becomes "Title", undoing restores
            // "Heading" and makes "Title" the redo.
            Ref<NSString> old = _name;
            undo->registerUndoWithTarget_handler(this, [old](NSObject* target) { static_cast<RKNamedStyle*>(target)->setName(old); });
        }
        _name = copy;
    });
}

void RKNamedStyle::setSelectionRelativeName(NSString*) {
    KZRaiseInvalidCall(this, "setSelectionRelativeName:", __FILE__, __LINE__,
                       NS("A named style's selection relative name is always based on its name"));
}

// Compared rather than subtracted, because the orders are unsigned and 0 - 1 would wrap round to a
// huge value.
int RKNamedStyle::compareByDisplayOrder(RKNamedStyle* other) const {
    if (_displayOrder < other->_displayOrder)
        return -1;
    return _displayOrder > other->_displayOrder ? 1 : 0;
}

// The list calls this after renumbering, so listeners that ask for display orders get the new
// ones.
void RKNamedStyle::precedenceChanged() {
    RKStyleSendToListeners(this, [](RKStyleListener* listener) { listener->namedStylesPrecedenceChanged(); });
}

void RKNamedStyle::addedToIdentifierRegistry_withIdentifier(TQXMLIdentifierRegistry*, NSString* identifier) {
    // The registry has the last word: an identifier that differs from the style's own replaces it,
    // and an equal one keeps the present string.
    if (!_identifier || !_identifier->isEqualToString(identifier))
        _identifier = identifier ? NSString::stringWithString(identifier) : nullptr;
}

Ref<NSString> RKNamedStyle::shortDescription() {
    return NSString::stringWithFormat(NS("<%@:%p %@>"), objectClass()->nameString(), static_cast<const void*>(this), _name);
}

Ref<NSMutableDictionary> RKNamedStyle::debugDictionary() {
    Ref<NSMutableDictionary> dictionary = RKStyle::debugDictionary();
    dictionary->setObject_forKey(_name, NS("_name"));
    return dictionary;
}
