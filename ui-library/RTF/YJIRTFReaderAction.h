#pragma once
// What the RTF reader does for a keyword. The keyword table maps each keyword it knows to one of
// these, made once and shared by every reader.
#include "foundation/Base/TQObject.h"

class YJIRTFReader;

class YJIRTFReaderAction : public TQObject {
    VORN_DECLARE_CLASS(YJIRTFReaderAction)
public:
    // For a keyword written without a parameter, and for one with.
    virtual void performActionWithParser(YJIRTFReader* reader);
    virtual void performActionWithParser_parameter(YJIRTFReader* reader, int32_t parameter);
};

// Calls an operation of the reader, found by its name, with the parameter or a value of its own.
class YJIRTFReaderSelectorAction : public YJIRTFReaderAction {
    VORN_DECLARE_CLASS(YJIRTFReaderSelectorAction)
public:
    using Operation = void (*)(YJIRTFReader& reader, int32_t value);

    // Raises an invalid-argument exception when the reader has no operation of that name.
    YJIRTFReaderSelectorAction(NSString* selector, int32_t defaultValue, bool forceValue);
    // Default value 1, taken only when the keyword has no parameter.
    [[nodiscard]] static Ref<YJIRTFReaderSelectorAction> initWithSelector(NSString* selector);
    [[nodiscard]] static Ref<YJIRTFReaderSelectorAction> initWithSelector_defaultValue(NSString* selector,
                                                                                     int32_t defaultValue);
    // The value, whatever parameter the keyword has.
    [[nodiscard]] static Ref<YJIRTFReaderSelectorAction> initWithSelector_value(NSString* selector, int32_t value);

    void performActionWithParser(YJIRTFReader* reader) override;
    void performActionWithParser_parameter(YJIRTFReader* reader, int32_t parameter) override;

private:
    Ref<NSString> _selector;
    Operation _operation;
    int32_t _defaultValue;
    bool _forceValue;
};

// Appends a fixed text, whatever the parameter.
class YJIRTFReaderAppendStringAction : public YJIRTFReaderAction {
    VORN_DECLARE_CLASS(YJIRTFReaderAppendStringAction)
public:
    explicit YJIRTFReaderAppendStringAction(NSString* string) : _string(string) {}
    [[nodiscard]] static Ref<YJIRTFReaderAppendStringAction> appendStringActionWithString(NSString* string);

    void performActionWithParser(YJIRTFReader* reader) override;
    void performActionWithParser_parameter(YJIRTFReader* reader, int32_t parameter) override;

private:
    Ref<NSString> _string;
};
