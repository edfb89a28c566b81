/*
 * Ties a colour well to one attribute of a style: each read also decides whether the well offers
 * no colour, and each write goes to the style itself. The unchecked casts rely on
 * isAppropriateForInspectedObject letting only styles through.
 */
#include "styled-text/Inspectors/RKStyleAttributeColorInspectorSlice.h"

#include "styled-text/Style/RKNamedStyle.h"

VORN_DEFINE_CLASS(RKStyleAttributeColorInspectorSlice, YJIColorAttributeInspectorSlice)

void RKStyleAttributeColorInspectorSlice::initWithLabel_attribute(NSString* label, RKColorStyleAttribute* attribute) {
    initWithLabel(label);
    _attribute = attribute;
    auto* color = cast<HVColor>(attribute->defaultValue());
    setDefaultColor(color->alphaComponent() <= 0 ? HVColor::whiteColor() : color);
}

bool RKStyleAttributeColorInspectorSlice::isAppropriateForInspectedObject(NSObject* object) {
    return cast<RKStyle>(object) != nullptr;
}

Ref<HVColor> RKStyleAttributeColorInspectorSlice::colorForObject(NSObject* object) {
    auto* style = cast<RKStyle>(object);
    bool allowsNone = !style->cascadeStyles().empty() || cast<RKNamedStyle>(style) != nullptr;
    setAllowsNone(allowsNone);
    // A run style without cascade styles reads through to inherited and default values, so over a
    // red base it shows red; a named style inheriting the same red yields null here.
    NSObject* value = allowsNone ? style->localValueForAttributeKey(_attribute->key())
                                 : style->valueForAttribute(_attribute);
    return cast<HVColor>(value);
}

void RKStyleAttributeColorInspectorSlice::setColor_forObject(HVColor* color, NSObject* object) {
    cast<RKStyle>(object)->setValue_forAttribute(color, _attribute);
}

void RKStyleAttributeColorInspectorSlice::setPalettePreferenceKey(NSString* key) {
    _palettePreferenceKey = key ? NSString::stringWithString(key) : nullptr;
}
