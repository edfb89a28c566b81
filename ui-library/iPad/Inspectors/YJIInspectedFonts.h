#pragma once
// The fonts of the objects a slice inspects: each distinct descriptor and each distinct positive
// size once, in the order first seen, and the extent of the sizes.
#include <vector>

#include "platform/Foundation/NSArray.h"
#include "styled-text/Text/WJFontDescriptor.h"

class YJIInspectorSlice;

struct YJIInspectedFonts {
    std::vector<Ref<WJFontDescriptor>> fontDescriptors;
    std::vector<float> fontSizes;
    // The smallest size, and the largest less the smallest; both 0 without sizes.
    float minimumSize = 0;
    float sizeRange = 0;
};

// Objects that do not answer YJIFontInspection are passed over.
YJIInspectedFonts YJICollectInspectedFonts(YJIInspectorSlice* slice, NSArray* objects);
