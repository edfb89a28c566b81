#pragma once
// Fonts by name and size. The system font is Helvetica; other names are those the text
// engine's configuration answers (the platform's family names included).
#include "platform/Foundation/NSObject.h"
#include "platform/TextEngine/FontFace.h"

class NSArray;
class NSString;

class UIFont : public NSObject {
    VORN_DECLARE_CLASS(UIFont)
public:
    explicit UIFont(vorn_text::Font face);

    static Ref<UIFont> systemFontOfSize(CGFloat size);
    static Ref<UIFont> boldSystemFontOfSize(CGFloat size);
    static Ref<UIFont> italicSystemFontOfSize(CGFloat size);
    // Null for a name no installed or aliased font answers.
    static Ref<UIFont> fontWithName_size(NSString* name, CGFloat size);
    static Ref<NSArray> familyNames();
    static Ref<NSArray> fontNamesForFamilyName(NSString* family);
    static CGFloat labelFontSize() { return 17; }
    static CGFloat buttonFontSize() { return 18; }
    static CGFloat systemFontSize() { return 14; }
    static CGFloat smallSystemFontSize() { return 12; }

    Ref<UIFont> fontWithSize(CGFloat size) const;
    Ref<NSString> fontName() const;
    Ref<NSString> familyName() const;
    CGFloat pointSize() const { return _face->pointSize(); }
    CGFloat ascender() const { return _face->metrics().ascender; }
    // Negative: below the baseline.
    CGFloat descender() const { return _face->metrics().descender; }
    CGFloat leading() const { return _face->metrics().leading; }
    CGFloat lineHeight() const { return _face->metrics().lineHeight; }
    CGFloat capHeight() const { return _face->metrics().capHeight; }
    CGFloat xHeight() const { return _face->metrics().xHeight; }

    const vorn_text::Font& face() const { return _face; }
    bool isEqual(NSObject* other) override;
    NSUInteger hash() override;
    Ref<NSString> description() override;

private:
    vorn_text::Font _face;
};
