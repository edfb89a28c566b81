/*
 * Keeps a font descriptor and two style numbers in public fields, so that a test can preset them
 * and read back what a slice wrote. Family and size both come from the descriptor, which makes it
 * the one source of the font. The slice argument is ignored, so every slice sees the same state.
 */
#pragma once
// Inspected objects for the font slices: a font descriptor (its size the object's size), an
// underline and a strikethrough style, each set through the inspection protocol and counted.
#include <string>

#include "platform/Foundation/NSObject.h"
#include "styled-text/Text/WJFontDescriptor.h"
#include "styled-text/Text/YJIInspection.h"

namespace inspector_test {

class FontObject : public NSObject, public YJIFontInspection {
public:
    explicit FontObject(WJFontDescriptor* descriptor = nullptr) : descriptor(descriptor) {}
    static Ref<FontObject> in(const char* family, float size, bool bold = false) {
        Ref<WJFontDescriptor> descriptor =
            WJFontDescriptor::initWithFamily_size(NSString::stringWithUTF8String(family), size);
        // The temporaries live to the end of this statement, so the raw pointer stays valid while
        // the new object takes its own reference. With bold, a descriptor derived from the first
        // is kept instead.
        return make<FontObject>(bold ? descriptor->newFontDescriptorWithBold(true).get() : descriptor.get());
    }

    Ref<WJFontDescriptor> descriptor;
    NSInteger underline = 0;
    NSInteger strikethrough = 0;
    // Counts each write through the protocol, even of an equal descriptor; assigning the field
    // directly does not count.
    int descriptorWrites = 0;

    std::string family() { return descriptor ? descriptor->family()->UTF8String() : "none"; }
    float size() { return descriptor ? descriptor->size() : 0; }

    Ref<WJFontDescriptor> fontDescriptorForInspectorSlice(YJIInspectorSlice*) override { return descriptor; }
    void setFontDescriptor_fromInspectorSlice(WJFontDescriptor* value, YJIInspectorSlice*) override {
        descriptor = value;
        ++descriptorWrites;
    }
    float fontSizeForInspectorSlice(YJIInspectorSlice*) override { return size(); }
    void setFontSize_fromInspectorSlice(float, YJIInspectorSlice*) override {}
    NSInteger underlineStyleForInspectorSlice(YJIInspectorSlice*) override { return underline; }
    void setUnderlineStyle_fromInspectorSlice(NSInteger style, YJIInspectorSlice*) override { underline = style; }
    NSInteger strikethroughStyleForInspectorSlice(YJIInspectorSlice*) override { return strikethrough; }
    void setStrikethroughStyle_fromInspectorSlice(NSInteger style, YJIInspectorSlice*) override {
        strikethrough = style;
    }
};

}  // namespace inspector_test
