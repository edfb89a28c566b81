// The archive forms of a colour: one writer and one reader over the accessor records, and the
// RGBA text with the preference values made of it.
#include <atomic>
#include <cmath>
#include <cstdio>

#include "foundation/Base/KZProgrammerErrors.h"
#include "foundation/Preferences/TQPreferenceWrapper.h"
#include "foundation/XML/TQXMLCursor.h"
#include "foundation/XML/TQXMLDocument.h"
#include "styled-text/Color/HVColor.h"
#include "styled-text/Color/HVColorAccessors.h"

namespace {

// Spaces that no colour of this library carries, but that colours of other programs did.
bool isUnportedColorSpace(HVColorSpace space) { return space == 2 || space == 4 || space == 5; }

// Each porting note once per process.
bool firstTime(std::atomic<bool>& noted) { return !noted.exchange(true, std::memory_order_relaxed); }

}  // namespace

// Writes the colour under the keys of its own space, and the keys alone tell the reader which
// model was used. A colour in a space other than RGB, white or HSV is converted to RGB and written
// by a second call of this method.
void HVColor::_addComponentsToContainer_adders_omittingDefaultValues(NSObject* container, const HVColorAdders& adders,
                                                                     bool omit) {
    switch (colorSpace()) {
    case HVColorSpaceRGB:
        adders.addComponent(container, NS("r"), redComponent());
        adders.addComponent(container, NS("g"), greenComponent());
        adders.addComponent(container, NS("b"), blueComponent());
        break;
    case HVColorSpaceWhite:
        adders.addComponent(container, NS("w"), whiteComponent());
        break;
    case HVColorSpaceHSV:
        adders.addComponent(container, NS("h"), hueComponent());
        adders.addComponent(container, NS("s"), saturationComponent());
        adders.addComponent(container, NS("v"), brightnessComponent());
        break;
    default: {
        if (isUnportedColorSpace(colorSpace()))
            KZFinishPorting();
        // The second call ends the recursion only if the converted colour reports the RGB space.
        Ref<HVColor> converted = colorUsingColorSpace(HVColorSpaceRGB);
        if (!converted)
            KZFinishPorting();
        converted->_addComponentsToContainer_adders_omittingDefaultValues(container, adders, omit);
        // Returns before the alpha step because the call on the converted colour has already
        // written "a".
        return;
    }
    }
    // An alpha of exactly 1 can be left out because the reader starts from 1 when "a" is missing.
    if (!omit || alphaComponent() != 1)
        adders.addComponent(container, NS("a"), alphaComponent());
}

// The first key found decides the model, in the order "w", "r", "c", "h", then image data. With
// "w" 0.5 and "r" 1 the result is a 0.5 grey, and "r" is never looked at.
Ref<HVColor> HVColor::_colorFromContainer_getters(NSObject* container, const HVColorGetters& getters) {
    // Preset for archives without "a"; the getter's answer can be ignored because it leaves this
    // value alone when the key is absent.
    float alpha = 1;
    getters.getComponent(container, NS("a"), &alpha);
    float first = 0;
    // The test is for presence, not for a nonzero value, so a stored white of 0 gives black here
    // and does not fall through to the next model.
    if (getters.getComponent(container, NS("w"), &first))
        return colorWithWhite_alpha(first, alpha);
    // Only "r" selects RGB. A container holding just "g" and "b" matches no model and ends as
    // white at the bottom.
    if (getters.getComponent(container, NS("r"), &first)) {
        float green = 0, blue = 0;
        getters.getComponent(container, NS("g"), &green);
        getters.getComponent(container, NS("b"), &blue);
        return colorWithRed_green_blue_alpha(first, green, blue, alpha);
    }
    if (getters.getComponent(container, NS("c"), &first)) {
        // Read and dropped: the colour model is not converted.
        float ignored = 0;
        for (NSString* key : {NS("m"), NS("y"), NS("k")})
            getters.getComponent(container, key, &ignored);
        static std::atomic<bool> noted{false};
        if (firstTime(noted))
            KZFinishPortingLater("CMYK color archives are not handled, falling back to white");
        // The alpha read above is dropped too, so a half-transparent archive of this model also
        // gives the shared white.
        return whiteColor();
    }
    if (getters.getComponent(container, NS("h"), &first)) {
        float saturation = 0, value = 0;
        getters.getComponent(container, NS("s"), &saturation);
        // "v" is preferred, with "b" as the other name for brightness. That cannot be confused
        // with blue, since a container with "r" has already returned. With neither key the value
        // stays 0, which is black.
        if (!getters.getComponent(container, NS("v"), &value))
            getters.getComponent(container, NS("b"), &value);
        return colorWithHue_saturation_brightness_alpha(first, saturation, value, alpha);
    }
    // The image data is fetched only to decide whether to log the note; it is not decoded.
    Ref<NSData> pattern = getters.getData(container, NS("png"));
    if (!pattern)
        pattern = getters.getData(container, NS("tiff"));
    static std::atomic<bool> notedPattern{false};
    // The pattern test must come first: firstTime sets the flag, so an empty container tested the
    // other way round would use up the note.
    if (pattern && firstTime(notedPattern))
        KZFinishPortingLater("Warning: unable to unarchive pattern colors on iOS, falling back to white");
    return whiteColor();
}

Ref<NSMutableDictionary> HVColor::propertyListRepresentationWithStringComponentsOmittingDefaultValues(bool omit) {
    auto dictionary = NSMutableDictionary::dictionary();
    _addComponentsToContainer_adders_omittingDefaultValues(dictionary, HVColorPropertyListStringAdders, omit);
    return dictionary;
}

Ref<NSMutableDictionary> HVColor::propertyListRepresentationWithNumberComponentsOmittingDefaultValues(bool omit) {
    auto dictionary = NSMutableDictionary::dictionary();
    _addComponentsToContainer_adders_omittingDefaultValues(dictionary, HVColorPropertyListNumberAdders, omit);
    return dictionary;
}

// Null or a value that is not a dictionary gives null, while an empty dictionary gives white.
Ref<HVColor> HVColor::colorFromPropertyListRepresentation(NSObject* propertyList) {
    auto* dictionary = cast<NSDictionary>(propertyList);
    return dictionary ? _colorFromContainer_getters(dictionary, HVColorPropertyListGetters) : nullptr;
}

// The adders write to the document's top element, so the colour's element must be pushed before
// they run and popped afterwards, or later content would land inside it.
void HVColor::appendXML(TQXMLDocument* document) {
    document->pushElement(xmlElementName());
    _addComponentsToContainer_adders_omittingDefaultValues(document, HVColorXMLAdders, true);
    document->popElement();
}

Ref<HVColor> HVColor::colorFromXML(TQXMLCursor* cursor) { return _colorFromContainer_getters(cursor, HVColorXMLGetters); }

// The text holds red, green and blue whatever the colour's own space, so a white or HSV colour
// comes back from it as RGB. Alpha is written only when it is not 1, matching the default in
// colorFromRGBAString.
Ref<NSString> HVColor::rgbaString() {
    const HVLinearRGBA rgba = toRGBA();
    char text[128];
    if (rgba.a == 1)
        std::snprintf(text, sizeof text, "%g %g %g", double(rgba.r), double(rgba.g), double(rgba.b));
    else
        std::snprintf(text, sizeof text, "%g %g %g %g", double(rgba.r), double(rgba.g), double(rgba.b),
                      double(rgba.a));
    return NSString::stringWithUTF8String(text);
}

Ref<HVColor> HVColor::colorFromRGBAString(NSString* string) {
    if (!string || string->length() == 0)
        return nullptr;
    // Alpha starts at 1 because a three-number text leaves the last element unwritten.
    float rgba[4] = {0, 0, 0, 1};
    // Scanning stops at the first thing that is not a number: "1 0 0 x" converts three and keeps
    // alpha 1, while "1,0,0" converts one and is refused.
    const int converted = std::sscanf(string->UTF8String().c_str(), "%f%f%f%f", &rgba[0], &rgba[1], &rgba[2], &rgba[3]);
    if (converted < 3)
        return nullptr;
    // The text may come from another program's preferences: "nan" scans as a not-a-number,
    // which reads as 0; an infinity is left to the clamp.
    for (float& component : rgba)
        component = std::isnan(component) ? 0 : component;
    return colorWithRed_green_blue_alpha(rgba[0], rgba[1], rgba[2], rgba[3]);
}

Ref<HVColor> HVColor::colorForPreferenceKey(NSString* key) {
    return colorFromRGBAString(TQPreferenceWrapper::sharedPreferenceWrapper()->stringForKey(key));
}

// A null colour removes the entry, so that colorForPreferenceKey answers null afterwards.
void HVColor::setColor_forPreferenceKey(HVColor* color, NSString* key) {
    TQPreferenceWrapper* preferences = TQPreferenceWrapper::sharedPreferenceWrapper();
    if (color)
        preferences->setObject_forKey(color->rgbaString(), key);
    else
        preferences->removeObjectForKey(key);
}
