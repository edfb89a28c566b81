#include "styled-text/Style/RKTabStopsText.h"

#include "platform/Foundation/NSMutableString.h"
#include "styled-text/Text/WJTextTab.h"

Ref<NSString> RKStringForTabStops(NSArray* tabStops) {
    Ref<NSMutableString> text = NSMutableString::string();
    for (const id& object : *tabStops) {
        auto* tab = cast<WJTextTab>(object.get());
        const char* type = "L";
        switch (tab->tabStopType()) {
        case WJDecimalTabStopType: type = "D"; break;
        case WJCenterTabStopType: type = "C"; break;
        case WJRightTabStopType: type = "R"; break;
        default: break;
        }
        if (text->length())
            text->appendString(NS(","));
        text->appendString(NSString::stringWithFormat(NS("%g%s"), static_cast<double>(tab->location()), type));
    }
    return text;
}
