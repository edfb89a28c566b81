#pragma once
// A colour well for one colour-valued attribute of the inspected styles. A style that has
// something beneath it to fall back on (cascade styles, or a named style's inheritors) may be
// given no colour, which removes its own value; such a style shows only its own colour.
#include "styled-text/Style/RKStyleAttributeKinds.h"
#include "ui-library/iPad/Inspectors/YJIColorAttributeInspectorSlice.h"

class RKStyleAttributeColorInspectorSlice : public YJIColorAttributeInspectorSlice {
    VORN_DECLARE_CLASS(RKStyleAttributeColorInspectorSlice)
public:
    RKStyleAttributeColorInspectorSlice() = default;
    // The well's default colour is the attribute's default, or white when that is fully clear.
    void initWithLabel_attribute(NSString* label, RKColorStyleAttribute* attribute);

    bool isAppropriateForInspectedObject(NSObject* object) override;
    Ref<HVColor> colorForObject(NSObject* object) override;
    void setColor_forObject(HVColor* color, NSObject* object) override;

    RKColorStyleAttribute* attribute() const { return _attribute; }
    void setAttribute(RKColorStyleAttribute* attribute) { _attribute = attribute; }
    NSString* palettePreferenceKey() const { return _palettePreferenceKey; }
    void setPalettePreferenceKey(NSString* key);

private:
    Ref<RKColorStyleAttribute> _attribute;
    Ref<NSString> _palettePreferenceKey;
};
