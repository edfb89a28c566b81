#pragma once
// Turns values into text and text typed by a person back into values. Subclasses write and read
// their own kinds of value; the base writes nothing and reads nothing.
#include "platform/Foundation/NSObject.h"

class NSCoder;
class NSString;

// The NSCocoaErrorDomain code of a text that holds no value of the formatter's kind.
inline constexpr NSInteger NSFormattingError = 2048;

class NSFormatter : public NSObject {
    VORN_DECLARE_CLASS(NSFormatter)
public:
    // Null for a value the formatter does not write.
    virtual Ref<NSString> stringForObjectValue(NSObject* object);
    // The text a person edits; the written text unless a subclass shows something plainer.
    virtual Ref<NSString> editingStringForObjectValue(NSObject* object);
    // Stores the value read from the text in *object; false, with a text for people in
    // *errorDescription when one is asked for, when the text holds no value.
    virtual bool getObjectValue_forString_errorDescription(id* object, NSString* string,
                                                           Ref<NSString>* errorDescription);
    // Whether text being typed may stand; a subclass may propose a replacement in *partialString.
    virtual bool isPartialStringValid_proposedSelectedRange_originalString_originalSelectedRange_errorDescription(
        Ref<NSString>* partialString, NSRange* proposedSelectedRange, NSString* originalString,
        NSRange originalSelectedRange, Ref<NSString>* errorDescription);

    // The formatter's settings as items of a sequential archive; the base has none.
    virtual void encodeWithCoder(NSCoder* coder);
    // Reads what encodeWithCoder wrote into a formatter made empty; false when the archive
    // does not hold it.
    [[nodiscard]] virtual bool initWithCoder(NSCoder* coder);
};
