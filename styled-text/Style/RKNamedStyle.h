#pragma once
// A style with a name, a unique identifier and a display order: what other styles inherit from.
// Named styles live in their context's named style list (RKNamedStyleList.h), which keeps the
// display orders equal to the positions.
#include "foundation/XML/TQXMLIdentifierRegistry.h"
#include "styled-text/Style/RKStyle.h"

class RKNamedStyle : public RKStyle, public TQXMLIdentifierRegistryObject {
    VORN_DECLARE_CLASS(RKNamedStyle)
public:
    RKNamedStyle() = default;
    // initWithContext:identifier:name: raises NSInvalidArgumentException without a name.
    void initWithContext_identifier_name(RKStyleContext* context, NSString* identifier, NSString* name);
    static Ref<RKNamedStyle> namedStyleWithContext(RKStyleContext* context, NSString* identifier, NSString* name);
    // initFromXML:context:identifier:name: the body of the "style" element the cursor is in.
    void initFromXML_context_identifier_name(TQXMLCursor* cursor, RKStyleContext* context, NSString* identifier,
                                             NSString* name);

    NSString* name() const { return _name; }
    // A change of kind 3, with undo; an equal name changes nothing.
    void setName(NSString* name);
    NSString* identifier() const { return _identifier; }
    NSString* scriptIdentifier() const { return _identifier; }
    NSString* selectionRelativeName() const override { return _name; }
    // A programmer error: the name stands for it.
    [[noreturn]] void setSelectionRelativeName(NSString* name) override;
    uint32_t displayOrder() const { return _displayOrder; }
    // No notice and no undo.
    void setDisplayOrder(uint32_t order) { _displayOrder = order; }
    int compareByDisplayOrder(RKNamedStyle* other) const;
    void precedenceChanged();
    void invalidate() {}

    void addedToIdentifierRegistry_withIdentifier(TQXMLIdentifierRegistry* registry, NSString* identifier) override;
    void removedFromIdentifierRegistry(TQXMLIdentifierRegistry*) override {}

    Ref<NSString> shortDescription() override;
    Ref<NSMutableDictionary> debugDictionary() override;

private:
    static void requireName(NSString* name);

    Ref<NSString> _identifier;
    Ref<NSString> _name;
    uint32_t _displayOrder = 0;
};
