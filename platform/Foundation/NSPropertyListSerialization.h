#pragma once
// Property lists as bytes, in the XML or the binary form. Values read back are immutable:
// strings, numbers (booleans, integers and reals kept apart), dates, data, arrays and
// dictionaries with string keys.
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSError.h"

enum NSPropertyListFormat : NSUInteger {
    NSPropertyListXMLFormat_v1_0 = 100,
    NSPropertyListBinaryFormat_v1_0 = 200,
};

inline constexpr NSInteger NSPropertyListReadCorruptError = 3840;
inline constexpr NSInteger NSPropertyListWriteInvalidError = 3852;

struct NSPropertyListSerialization {
    // Null with an error (NSCocoaErrorDomain, NSPropertyListWriteInvalidError) when the object
    // is not a property list or the form cannot hold it (propertyList_isValidForFormat). No
    // writing options exist; pass 0.
    [[nodiscard]]
    static Ref<NSData> dataWithPropertyList_format_options_error(NSObject* plist, NSPropertyListFormat format,
                                                                 NSUInteger options, Ref<NSError>* outError);
    // The form is told by the bytes; format, when given, receives it. Null with an error
    // (NSCocoaErrorDomain, NSPropertyListReadCorruptError) when the bytes are neither form.
    static id propertyListWithData_options_format_error(NSData* data, NSUInteger options, NSPropertyListFormat* format,
                                                        Ref<NSError>* outError);
    // Whether writing in the form would succeed. Either form holds values nested at most 512
    // deep; the XML form, which writes a shared value in full wherever it stands, cannot hold
    // control characters, U+FFFE, U+FFFF or lone surrogates in strings, dates outside the years
    // 1 to 9999, or more than 2 GB of text.
    static bool propertyList_isValidForFormat(NSObject* plist, NSPropertyListFormat format);
};
