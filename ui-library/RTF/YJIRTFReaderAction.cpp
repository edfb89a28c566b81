/*
 * Carries a keyword from the parser back into the reader. A selector action resolves its operation
 * by name once, when it is made, and later calls it through a plain function pointer; an append
 * action sends fixed text down the same path as ordinary text. Actions hold no parse state, which
 * is what lets all readers share them.
 */
#include "ui-library/RTF/YJIRTFReaderAction.h"

#include "foundation/Base/KZProgrammerErrors.h"
#include "platform/Foundation/Class.h"
#include "ui-library/RTF/YJIRTFReader.h"

VORN_DEFINE_CLASS(YJIRTFReaderAction, TQObject)
VORN_DEFINE_CLASS(YJIRTFReaderSelectorAction, YJIRTFReaderAction)
VORN_DEFINE_CLASS(YJIRTFReaderAppendStringAction, YJIRTFReaderAction)

void YJIRTFReaderAction::performActionWithParser(YJIRTFReader*) {
    // The base class has no behaviour of its own; each subclass overrides both forms.
    KZRaiseAbstract(this, "performActionWithParser:");
}

void YJIRTFReaderAction::performActionWithParser_parameter(YJIRTFReader*, int32_t) {
    KZRaiseAbstract(this, "performActionWithParser:parameter:");
}

YJIRTFReaderSelectorAction::YJIRTFReaderSelectorAction(NSString* selector, int32_t defaultValue, bool forceValue)
    : _selector(selector),
      _operation(YJIRTFReader::operationNamed(selector)),
      _defaultValue(defaultValue),
      _forceValue(forceValue) {
    // The check runs at construction, so a misspelt name shows when the keyword table is built,
    // not when a document uses the keyword.
    if (!_operation)
        NSException::raise_format(NSInvalidArgumentException, NS("YJIRTFReader does not respond to the selector %@"),
                                  selector);
}

// This suits switches: \b arrives as 1 and \b0 as 0.
Ref<YJIRTFReaderSelectorAction> YJIRTFReaderSelectorAction::initWithSelector(NSString* selector) {
    return make<YJIRTFReaderSelectorAction>(selector, 1, false);
}

Ref<YJIRTFReaderSelectorAction> YJIRTFReaderSelectorAction::initWithSelector_defaultValue(NSString* selector,
                                                                                          int32_t defaultValue) {
    return make<YJIRTFReaderSelectorAction>(selector, defaultValue, false);
}

Ref<YJIRTFReaderSelectorAction> YJIRTFReaderSelectorAction::initWithSelector_value(NSString* selector, int32_t value) {
    return make<YJIRTFReaderSelectorAction>(selector, value, true);
}

void YJIRTFReaderSelectorAction::performActionWithParser(YJIRTFReader* reader) { _operation(*reader, _defaultValue); }

// A forced value wins over the number written: \super5 still passes 1.
void YJIRTFReaderSelectorAction::performActionWithParser_parameter(YJIRTFReader* reader, int32_t parameter) {
    _operation(*reader, _forceValue ? _defaultValue : parameter);
}

Ref<YJIRTFReaderAppendStringAction> YJIRTFReaderAppendStringAction::appendStringActionWithString(NSString* string) {
    return make<YJIRTFReaderAppendStringAction>(string);
}

void YJIRTFReaderAppendStringAction::performActionWithParser(YJIRTFReader* reader) {
    // Dropped groups and font names therefore treat this text like any other.
    reader->_actionAppendString(_string->characters());
}

void YJIRTFReaderAppendStringAction::performActionWithParser_parameter(YJIRTFReader* reader, int32_t) {
    performActionWithParser(reader);
}
