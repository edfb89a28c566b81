#pragma once
// One entry of the colour table the RTF writer writes: a colour's components from 0 to 255, or
// the entry of no colour. Black has an entry of its own with its components written out, so
// that index 0, written empty, keeps meaning "no colour" to every reader.
#include "foundation/Base/TQObject.h"
#include "platform/CoreGraphics/CGColor.h"
#include "ui-library/RTF/YJIRTFDataBuffer.h"

class YJIRTFColorTableEntry : public TQObject {
    VORN_DECLARE_CLASS(YJIRTFColorTableEntry)
public:
    // Null gives the entry of no colour. A colour of any model is taken by its RGB conversion.
    explicit YJIRTFColorTableEntry(CGColor* color);

    bool isColor() const { return _isColor; }
    int32_t red() const { return _red; }
    int32_t green() const { return _green; }
    int32_t blue() const { return _blue; }

    // ";" alone for no colour, else "\redR\greenG\blueB;".
    void writeToDataBuffer(YJIRTFDataBuffer& buffer) const;

    bool isEqual(NSObject* other) override;
    NSUInteger hash() override;
    id copy() override { return this; }

private:
    bool _isColor = false;
    int32_t _red = 0;
    int32_t _green = 0;
    int32_t _blue = 0;
};
