#pragma once
// A fixed, named set of colours shown by the palette picker. The application's themes come from
// the property list "YJIDefaultPaletteThemes" among its resources (an array of dictionaries with
// an "identifier" and "colors" as RGBA strings), their names from the string table of that name.
#include <vector>

#include "foundation/Base/TQObject.h"
#include "platform/Foundation/NSBundle.h"
#include "styled-text/Color/HVColor.h"

class YJIPaletteTheme : public TQObject {
    VORN_DECLARE_CLASS(YJIPaletteTheme)
public:
    // Read from the main bundle's theme file each time; null when the file is missing,
    // unreadable or not a property list. Elements that make no theme are logged and passed over.
    static Ref<NSArray> defaultThemes();
    // The themes a file's root holds.
    static Ref<NSArray> themesFromPropertyList(NSObject* root, NSString* stringTable, NSBundle* bundle);
    // Null, rather than a theme, for a dictionary without a non-empty identifier string or without
    // a colour that parses (elements that are not strings are skipped).
    static Ref<YJIPaletteTheme> initWithDictionary_stringTable_bundle(NSObject* dictionary, NSString* stringTable,
                                                                      NSBundle* bundle);

    NSString* identifier() const { return _identifier; }
    NSString* displayName() const { return _displayName; }
    const std::vector<Ref<HVColor>>& colors() const { return _colors; }

private:
    Ref<NSString> _identifier;
    Ref<NSString> _displayName;
    std::vector<Ref<HVColor>> _colors;
};
