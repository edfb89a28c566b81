/*
 * Makes tab stops and tells their kind. A decimal tab is not stored as such: it becomes a
 * right-aligned tab whose options hold the decimal separator, and tabStopType recognises it by
 * that pair.
 */
#include "styled-text/Text/WJTextTab.h"

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSCharacterSet.h"
#include "platform/Foundation/NSLocale.h"

VORN_DEFINE_CLASS(WJTextTab, TQObject)

WJTextTab::WJTextTab(uint32_t alignment, float location, NSDictionary* options)
    : _alignment(alignment), _location(location), _options(options ? cast<NSDictionary>(options->copy()) : nullptr) {}

Ref<WJTextTab> WJTextTab::initWithType_location(WJTextTabType type, float location) {
    switch (type) {
    case WJLeftTabStopType:
    case WJRightTabStopType:
    case WJCenterTabStopType:
        return make<WJTextTab>(type, location, nullptr);
    case WJDecimalTabStopType: {
        // The separator is read once, here, so a later change of locale leaves existing tabs as
        // they are.
        auto separator = cast<NSString>(NSLocale::currentLocale()->objectForKey(NSLocaleDecimalSeparator));
        Ref<NSDictionary> options = NSDictionary::dictionaryWithObject_forKey(
            NSCharacterSet::characterSetWithCharactersInString(separator), WJTabColumnTerminatorsAttributeName);
        return make<WJTextTab>(WJRightTabStopType, location, options);
    }
    }
    return make<WJTextTab>(WJLeftTabStopType, location, nullptr);
}

WJTextTabType WJTextTab::tabStopType() const {
    if (_alignment == WJRightTabStopType && _options && _options->objectForKey(WJTabColumnTerminatorsAttributeName))
        return WJDecimalTabStopType;
    // Alignments 0, 1 and 2 match the types of the same number. An alignment of 3 means justified,
    // not decimal, so it gives left, as 4 does.
    return _alignment < WJDecimalTabStopType ? WJTextTabType(_alignment) : WJLeftTabStopType;
}
