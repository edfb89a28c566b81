#pragma once
// A colour: an immutable value in one of three colour spaces, each a class of its own
// (RKRGBAColor, RKWhiteColor, RKHSVAColor). Every component passes the clamp of
// HVColorClampComponent when the colour is made, and the colour keeps the platform colour made
// from it, so drawing code can use it directly. Colours of different spaces are never equal,
// even when they look alike.
//
// The archive forms (property list, XML element "color", RGBA text and preference values) are
// written and read by one writer and one reader over the accessor records of HVColorAccessors.h.
#include "foundation/Base/TQObject.h"
#include "platform/Foundation/NSData.h"
#include "platform/UIKit/UIColor.h"
#include "styled-text/Color/HVColorComponents.h"

class TQXMLCursor;
class TQXMLDocument;
struct HVColorAdders;
struct HVColorGetters;

enum HVColorSpace : int32_t {
    HVColorSpaceRGB = 0,
    HVColorSpaceWhite = 1,
    HVColorSpaceHSV = 3,
};

class HVColor : public TQObject {
    VORN_DECLARE_CLASS(HVColor)
public:
    static Ref<HVColor> colorWithRed_green_blue_alpha(float red, float green, float blue, float alpha);
    static Ref<HVColor> colorWithHue_saturation_brightness_alpha(float hue, float saturation, float brightness,
                                                                 float alpha);
    static Ref<HVColor> colorWithWhite_alpha(float white, float alpha);
    static Ref<HVColor> colorWithCalibratedRed_green_blue_alpha(float red, float green, float blue, float alpha) {
        return colorWithRed_green_blue_alpha(red, green, blue, alpha);
    }
    static Ref<HVColor> colorWithCalibratedHue_saturation_brightness_alpha(float hue, float saturation,
                                                                           float brightness, float alpha) {
        return colorWithHue_saturation_brightness_alpha(hue, saturation, brightness, alpha);
    }
    static Ref<HVColor> colorWithCalibratedWhite_alpha(float white, float alpha) {
        return colorWithWhite_alpha(white, alpha);
    }
    // RGB and monochrome colours keep their components; any other model is logged and answered
    // with the shared red. Null for no colour.
    static Ref<HVColor> colorWithCGColor(CGColorRef color);
    static Ref<HVColor> colorWithPlatformColor(UIColor* color);

    // Shared colours, made on first request and kept for the life of the process.
    static HVColor* clearColor();
    static HVColor* whiteColor();
    static HVColor* blackColor();
    static HVColor* grayColor();
    static HVColor* blueColor();
    static HVColor* purpleColor();
    static HVColor* redColor();
    static HVColor* yellowColor();
    static HVColor* selectedTextBackgroundColor();

    virtual HVColorSpace colorSpace() const = 0;
    // The colour itself for its own space, else a new colour converted to that space; a space
    // other than RGB, white and HSV is a programmer error that stops the program.
    virtual Ref<HVColor> colorUsingColorSpace(HVColorSpace space) = 0;
    // Fraction 0 or less answers the receiver itself, 1 or more the argument itself; between them
    // the components of both, as RGB, mixed in that proportion. Null when the argument is.
    // Colours of the other spaces blend through their RGB form.
    virtual Ref<HVColor> blendedColorWithFraction_ofColor(float fraction, HVColor* color);
    virtual Ref<HVColor> colorWithAlphaComponent(float alpha) = 0;

    // Single components, converted on each call when the space holds them otherwise.
    virtual float whiteComponent() const = 0;
    virtual float redComponent() const = 0;
    virtual float greenComponent() const = 0;
    virtual float blueComponent() const = 0;
    virtual float hueComponent() const = 0;
    virtual float saturationComponent() const = 0;
    virtual float brightnessComponent() const = 0;
    virtual float alphaComponent() const = 0;
    virtual HVLinearRGBA toRGBA() const = 0;
    virtual RKHSV toHSV() const = 0;

    // Given a colour of the receiver's own class.
    virtual bool isEqualToColorInSameColorSpace(HVColor* other) const = 0;
    // Each space hashes its own components; the abstract colour has no hash.
    NSUInteger hash() override;
    bool isEqual(NSObject* other) override;

    // A new platform colour of the components.
    virtual Ref<UIColor> toColor() const = 0;
    UIColor* platformColor() const { return _platformColor.get(); }
    // Makes the kept platform colour the current context's fill and stroke colour.
    void set() const;

    id copy() override { return this; }

    // Archive forms. Property lists hold the components as "%g" text (the default) or as
    // numbers, under "r", "g", "b" / "w" / "h", "s", "v", then "a", which is left out when
    // omitting default values and the colour is opaque.
    Ref<NSMutableDictionary> propertyListRepresentation() {
        return propertyListRepresentationWithStringComponentsOmittingDefaultValues(true);
    }
    Ref<NSMutableDictionary> propertyListRepresentationWithStringComponentsOmittingDefaultValues(bool omit);
    Ref<NSMutableDictionary> propertyListRepresentationWithNumberComponentsOmittingDefaultValues(bool omit);
    // Any archived form reads as a colour, ending in white for what it does not know; a value
    // that is not a dictionary reads as no colour.
    static Ref<HVColor> colorFromPropertyListRepresentation(NSObject* propertyList);
    static NSString* xmlElementName() { return NS("color"); }
    // A "color" child of the document's current element, default values omitted.
    void appendXML(TQXMLDocument* document);
    // The colour of the cursor's current element.
    static Ref<HVColor> colorFromXML(TQXMLCursor* cursor);
    // "%g %g %g", or "%g %g %g %g" when not opaque: red, green, blue and alpha of the RGB form.
    Ref<NSString> rgbaString();
    // Three or four numbers as a "%f%f%f%f" scan reads them, alpha 1 when there are three;
    // anything else, or no text, gives no colour.
    static Ref<HVColor> colorFromRGBAString(NSString* string);
    // The colour kept as RGBA text in the preferences; no colour removes the key.
    static Ref<HVColor> colorForPreferenceKey(NSString* key);
    static void setColor_forPreferenceKey(HVColor* color, NSString* key);

    // The writer and the reader of every form.
    void _addComponentsToContainer_adders_omittingDefaultValues(NSObject* container, const HVColorAdders& adders,
                                                                bool omit);
    static Ref<HVColor> _colorFromContainer_getters(NSObject* container, const HVColorGetters& getters);

protected:
    HVColor() = default;
    // Called by each concrete class's constructor once its components are stored.
    void keepPlatformColor() { _platformColor = toColor(); }

private:
    Ref<UIColor> _platformColor;
};
