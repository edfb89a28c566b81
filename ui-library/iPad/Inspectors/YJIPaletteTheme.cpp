/*
 * Turns a property list into palette themes in three steps: defaultThemes finds and parses the
 * bundle's file, themesFromPropertyList walks the root array, and
 * initWithDictionary_stringTable_bundle checks one element and builds its theme. A file that can't
 * be read or parsed gives null, while a bad element costs just that element. Nothing is cached
 * here, so a caller that wants to avoid reading again must keep the array.
 */
#include "ui-library/iPad/Inspectors/YJIPaletteTheme.h"

#include "foundation/Base/NSError+KZExtensions.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSPropertyListSerialization.h"

VORN_DEFINE_CLASS(YJIPaletteTheme, TQObject)

namespace {

// One name serves both the plist resource and the string table that translates identifiers.
constexpr NSString* ThemeFileName = NS("YJIDefaultPaletteThemes");

}  // namespace

Ref<NSArray> YJIPaletteTheme::defaultThemes() {
    NSBundle* bundle = NSBundle::mainBundle();
    // A missing file returns null without a log line, unlike the read and parse failures below.
    Ref<NSString> path = bundle->pathForResource_ofType(ThemeFileName, NS("plist"));
    if (!path)
        return nullptr;
    Ref<NSError> error;
    Ref<NSData> data = NSData::dataWithContentsOfFile_options_error(path, 0, &error);
    if (!data) {
        NSLog(NS("Unable to load theme file %@: %@"), path.get(), toPropertyList(error).get());
        return nullptr;
    }
    id root = NSPropertyListSerialization::propertyListWithData_options_format_error(data, 0, nullptr, &error);
    if (!root) {
        NSLog(NS("Unable to parse theme file %@: %@"), path.get(),
              error ? error->localizedDescription().get() : nullptr);
        return nullptr;
    }
    return themesFromPropertyList(root, ThemeFileName, bundle);
}

Ref<NSArray> YJIPaletteTheme::themesFromPropertyList(NSObject* root, NSString* stringTable, NSBundle* bundle) {
    Ref<NSMutableArray> themes = NSMutableArray::array();
    // A root that is not an array holds no themes.
    auto* elements = cast<NSArray>(root);
    for (NSUInteger i = 0; elements && i < elements->count(); ++i) {
        NSObject* element = elements->objectAtIndex(i);
        // Null means the element was rejected; the loop goes on, so the result may be empty but is
        // not null.
        if (Ref<YJIPaletteTheme> theme = initWithDictionary_stringTable_bundle(element, stringTable, bundle))
            themes->addObject(theme);
        else
            NSLog(NS("cannot create theme from dict %@"), element);
    }
    return themes;
}

Ref<YJIPaletteTheme> YJIPaletteTheme::initWithDictionary_stringTable_bundle(NSObject* object, NSString* stringTable,
                                                                            NSBundle* bundle) {
    // The file is outside input: anything of the wrong kind rejects the theme.
    auto* dictionary = cast<NSDictionary>(object);
    if (!dictionary)
        return nullptr;
    auto* identifier = cast<NSString>(dictionary->objectForKey(NS("identifier")));
    // An empty identifier is refused because it serves as both the lookup key and the fallback
    // name.
    if (!identifier || identifier->length() == 0)
        return nullptr;
    auto* strings = cast<NSArray>(dictionary->objectForKey(NS("colors")));
    if (!strings)
        return nullptr;
    std::vector<Ref<HVColor>> colors;
    for (NSUInteger i = 0; i < strings->count(); ++i) {
        auto* string = cast<NSString>(strings->objectAtIndex(i));
        // A bad entry is dropped by itself: "1 0 0", "bad" and a number leave one colour. The
        // theme is rejected when none is left.
        if (Ref<HVColor> color = string ? HVColor::colorFromRGBAString(string) : nullptr)
            colors.push_back(color);
    }
    if (colors.empty())
        return nullptr;
    Ref<YJIPaletteTheme> theme = make<YJIPaletteTheme>();
    theme->_identifier = NSString::stringWithString(identifier);
    // The identifier is passed as key and as default value, so one without a translation is shown
    // as it stands.
    theme->_displayName =
        NSString::stringWithString(bundle->localizedStringForKey_value_table(identifier, identifier, stringTable));
    theme->_colors = std::move(colors);
    return theme;
}
