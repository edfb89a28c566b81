#pragma once
// NSAttributedString(RKExtensions): styles turned into the text attribute dictionaries that every
// run of styled text carries, and run attributes turned back into styles.
//
// A style's dictionary holds what drawing reads (the font, the CoreText paragraph style, the
// colours as CGColors, the underline and strikethrough numbers) plus the style bookkeeping keys,
// which the reverse conversion reads first: the font descriptor, the colour objects behind each
// CGColor and the inherited named styles. It is cached on the style that shares it (see
// RKStyle::styleForTextAttributeCaching) until the style changes.
#include "platform/CoreText/CTFont.h"
#include "platform/Foundation/NSAttributedString.h"
#include "styled-text/Color/HVColor.h"

class Class;
class RKStyle;
class RKStyleContext;

// The colour objects behind the CGColors, and the run's inherited named styles.
inline constexpr NSString* RKOriginalWJForegroundColorAttributeName = NS("RKOriginalWJForegroundColorAttributeName");
inline constexpr NSString* RKOriginalWJBackgroundColorAttributeName = NS("RKOriginalWJBackgroundColorAttributeName");
inline constexpr NSString* RKOriginalWJStrokeColorAttributeName = NS("RKOriginalWJStrokeColorAttributeName");
inline constexpr NSString* RKOriginalWJUnderlineColorAttributeName = NS("RKOriginalWJUnderlineColorAttributeName");
inline constexpr NSString* RKOriginalWJStrikethroughColorAttributeName =
    NS("RKOriginalWJStrikethroughColorAttributeName");
inline constexpr NSString* RKInheritedStyles = NS("RKInheritedStyles");

struct NSAttributedString_RKExtensions {
    // RKCopyTextAttributesForStyle without an explicit font; null for no style.
    static Ref<NSDictionary> copyTextAttributesFromStyle(RKStyle* style);
    // A new style of the class (RKStyle or a subclass) in the context, whose values are what the
    // attributes say, each missing attribute read from RKDefaultTextAttributes. With a cascade
    // style or inherited named styles, values the style would inherit anyway are dropped.
    static Ref<RKStyle> newStyleOfClass_fromTextAttributes_cascadeStyle_context(Class* styleClass,
                                                                               NSDictionary* attributes,
                                                                               RKStyle* cascadeStyle,
                                                                               RKStyleContext* context);
    static Ref<RKStyle> newStyleFromTextAttributes_cascadeStyle_context(NSDictionary* attributes, RKStyle* cascadeStyle,
                                                                       RKStyleContext* context);
    static Ref<RKStyle> newStyleFromTextAttributes_context(NSDictionary* attributes, RKStyleContext* context) {
        return newStyleFromTextAttributes_cascadeStyle_context(attributes, nullptr, context);
    }
};

// The style's text attributes, from the cache of the style it shares them with when there are
// some. An explicit font replaces the font alone (the descriptor stays the style's) and is never
// cached.
Ref<NSDictionary> RKCopyTextAttributesForStyle(RKStyle* style, CTFont* explicitFont);
// The attributes of a plain style of the default values, plus a stroke colour and width, a
// background colour and an empty list of inherited styles: what every look-up falls back on.
// Made once.
NSDictionary* RKDefaultTextAttributes();
// The colour object under the colour key; else the colour of the CGColor under the drawing key,
// of the attributes or else of the defaults; null when neither holds one.
Ref<HVColor> RKColorForTextAttributes(NSDictionary* attributes, NSString* drawingKey, NSString* colorKey);
// The colour under the colour key (when one is given) and its CGColor under the drawing key.
void RKSetColorTextAttribute(NSMutableDictionary* attributes, NSString* drawingKey, NSString* colorKey, HVColor* color);
// Removes the style bookkeeping keys from every run.
void RKRemoveStyleTextAttributes(NSMutableAttributedString* string);
// Whether the key is one of the style bookkeeping keys.
bool RKIsStyleBookkeepingAttributeKey(NSObject* key);
