/*
 * Wraps a face of the text engine as a UIKit font object. The factories pass through one helper
 * that turns a missing face into a null font, so the methods can use the face without checking it.
 * Names cross to and from the engine as UTF-8.
 */
#include "platform/UIKit/UIFont.h"

#include <cmath>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSString.h"

VORN_DEFINE_CLASS(UIFont, NSObject)

namespace {

constexpr const char* SystemFamily = "Helvetica";

Ref<UIFont> wrap(vorn_text::Font face) { return face ? make<UIFont>(std::move(face)) : nullptr; }

Ref<NSArray> stringArray(const std::vector<std::string>& names) {
    auto array = NSMutableArray::array();
    for (const std::string& name : names)
        array->addObject(NSString::stringWithUTF8String(name).get());
    return array;
}

}  // namespace

// Needs a face that is not null: the name and metric methods dereference it unchecked.
UIFont::UIFont(vorn_text::Font face) : _face(std::move(face)) {}

Ref<UIFont> UIFont::systemFontOfSize(CGFloat size) {
    return wrap(vorn_text::FontFace::family(SystemFamily, false, false, size));
}

Ref<UIFont> UIFont::boldSystemFontOfSize(CGFloat size) {
    return wrap(vorn_text::FontFace::family(SystemFamily, true, false, size));
}

Ref<UIFont> UIFont::italicSystemFontOfSize(CGFloat size) {
    return wrap(vorn_text::FontFace::family(SystemFamily, false, true, size));
}

Ref<UIFont> UIFont::fontWithName_size(NSString* name, CGFloat size) {
    return name ? wrap(vorn_text::FontFace::named(name->UTF8String(), size)) : nullptr;
}

Ref<NSArray> UIFont::familyNames() { return stringArray(vorn_text::familyNames()); }

Ref<NSArray> UIFont::fontNamesForFamilyName(NSString* family) {
    // A null family gives an empty array, not null.
    return stringArray(family ? vorn_text::fontNamesForFamily(family->UTF8String()) : std::vector<std::string>{});
}

Ref<UIFont> UIFont::fontWithSize(CGFloat size) const { return wrap(_face->withSize(size)); }

Ref<NSString> UIFont::fontName() const { return NSString::stringWithUTF8String(_face->fontName()); }

Ref<NSString> UIFont::familyName() const { return NSString::stringWithUTF8String(_face->familyName()); }

// Equal means the same font name and exactly the same size: 14 and 14.5 points differ. A null or
// another class fails the cast and compares unequal.
bool UIFont::isEqual(NSObject* other) {
    auto* font = dynamic_cast<UIFont*>(other);
    return font && font->_face->fontName() == _face->fontName() && font->pointSize() == pointSize();
}

// Built from the two values isEqual compares, so equal fonts hash alike; a change to one method
// needs the same change in the other.
NSUInteger UIFont::hash() {
    return static_cast<NSUInteger>(std::hash<std::string>()(_face->fontName()) ^ std::hash<CGFloat>()(pointSize()));
}

// std::to_string writes six decimals, so size 14 reads 14.000000.
Ref<NSString> UIFont::description() {
    return NSString::stringWithUTF8String("<UIFont: " + _face->fontName() + " " + std::to_string(pointSize()) + ">");
}
