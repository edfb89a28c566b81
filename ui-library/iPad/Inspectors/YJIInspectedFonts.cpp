/*
 * Gathers the distinct fonts and sizes of the inspected objects in one pass over them, and the
 * spread of the sizes.
 */
#include "ui-library/iPad/Inspectors/YJIInspectedFonts.h"

#include <algorithm>

#include "styled-text/Text/YJIInspection.h"

YJIInspectedFonts YJICollectInspectedFonts(YJIInspectorSlice* slice, NSArray* objects) {
    YJIInspectedFonts fonts;
    float smallest = 0, largest = 0;
    const NSUInteger count = objects ? objects->count() : 0;
    for (NSUInteger i = 0; i < count; ++i) {
        auto* object = dynamic_cast<YJIFontInspection*>(objects->objectAtIndex(i));
        if (!object)
            continue;
        if (Ref<WJFontDescriptor> descriptor = object->fontDescriptorForInspectorSlice(slice)) {
            auto& known = fonts.fontDescriptors;
            if (std::none_of(known.begin(), known.end(), [&](auto& each) { return each->isEqual(descriptor); }))
                known.push_back(descriptor);
        }
        const float size = object->fontSizeForInspectorSlice(slice);
        // This form skips NaN as well as zero and negative sizes. The object's descriptor has been
        // taken already and still counts.
        if (!(size > 0))
            continue;
        if (fonts.fontSizes.empty()) {
            smallest = largest = size;
        } else {
            smallest = std::min(smallest, size);
            largest = std::max(largest, size);
        }
        if (std::find(fonts.fontSizes.begin(), fonts.fontSizes.end(), size) == fonts.fontSizes.end())
            fonts.fontSizes.push_back(size);
    }
    fonts.minimumSize = smallest;
    // Sizes 12, 18 and 12 give the list 12, 18, a minimum of 12 and a range of 6.
    fonts.sizeRange = largest - smallest;
    return fonts;
}
