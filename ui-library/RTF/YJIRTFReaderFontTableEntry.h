#pragma once
// One font of an RTF font table: its name and the code page of its character set.
#include "foundation/Base/TQObject.h"
#include "platform/Foundation/NSStringEncoding.h"

class YJIRTFReaderFontTableEntry : public TQObject {
    VORN_DECLARE_CLASS(YJIRTFReaderFontTableEntry)
public:
    YJIRTFReaderFontTableEntry(NSString* name, CFStringEncoding encoding) : _name(name), _encoding(encoding) {}

    NSString* name() const { return _name.get(); }
    CFStringEncoding encoding() const { return _encoding; }

private:
    Ref<NSString> _name;
    CFStringEncoding _encoding;
};
