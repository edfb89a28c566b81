/*
 * Turns a variable's value into attributed text. A given value wins over the default; the result
 * then passes through the key path and the formatter, where these are set, and what comes out is
 * returned as styled text or wrapped as a plain string with the caller's attributes. A styled
 * storage is copied over a new base style, so the value itself keeps its look.
 */
#include "styled-text/Text/Variables/RKVariable.h"

#include "platform/Foundation/Class.h"
#include "styled-text/Style/RKStyle.h"
#include "styled-text/Text/NSAttributedString+RKExtensions.h"
#include "styled-text/Text/RKStyledTextStorage.h"

VORN_DEFINE_CLASS(RKVariable, NSObject)

namespace {

// The setters store copies, so a mutable string changed later by the caller can't alter the
// variable. Null stays null.
Ref<NSString> copied(NSString* string) { return string ? Ref<NSString>(cast<NSString>(string->copy().get())) : nullptr; }

// A copy of the storage whose base style follows the attributes: the copy's runs learn of the
// change through the storage's own change handling.
Ref<NSAttributedString> storageRestyled(RKStyledTextStorage* value, NSDictionary* attributes) {
    RKStyle* valueBase = value->baseStyle();
    Ref<RKStyle> base = RKStyle::styleWithContext(valueBase->context());
    base->setStyle(valueBase);
    // The copy is made while its base still equals the value's base; only then does the base take
    // the attributes. Setting them first would leave no change for the copy's runs to follow.
    Ref<RKStyledTextStorage> copy = RKStyledTextStorage::initWithAttributedString_baseStyle(value, base);
    base->setStyle(NSAttributedString_RKExtensions::newStyleFromTextAttributes_cascadeStyle_context(
        attributes, valueBase, valueBase->context()));
    return copy;
}

}  // namespace

Ref<RKVariable> RKVariable::variableWithIdentifier_displayName_defaultValue_displayValueKeyPath_formatter(
    NSString* identifier, NSString* displayName, NSObject* defaultValue, NSString* displayValueKeyPath,
    NSFormatter* formatter) {
    Ref<RKVariable> variable = make<RKVariable>();
    variable->setIdentifier(identifier);
    variable->setDisplayName(displayName);
    variable->setDefaultValue(defaultValue);
    variable->setDisplayValueKeyPath(displayValueKeyPath);
    variable->setFormatter(formatter);
    return variable;
}

void RKVariable::setIdentifier(NSString* identifier) { _identifier = copied(identifier); }
void RKVariable::setDisplayName(NSString* displayName) { _displayName = copied(displayName); }
void RKVariable::setDisplayValueKeyPath(NSString* keyPath) { _displayValueKeyPath = copied(keyPath); }

Ref<NSAttributedString> RKVariable::attributedStringForObject_attributes(NSObject* value, NSDictionary* attributes) {
    id shown = value ? id(value) : _defaultValue;
    // Neither the key path nor the formatter is applied to the display name.
    if (!shown)
        return make<NSAttributedString>(_displayName ? _displayName.get() : NS(""), attributes);
    // The default value goes through the key path too, and the outcome may be null.
    if (_displayValueKeyPath)
        shown = shown->valueForKeyPath(_displayValueKeyPath);
    if (_formatter) {
        Ref<NSString> text = _formatter->stringForObjectValue(shown);
        // A formatter always leads to plain text with the attributes, even for a value that was
        // attributed text.
        return make<NSAttributedString>(text ? text.get() : NS("<Unable to format value!>"), attributes);
    }
    // This must precede the general attributed-string case, which would return the storage
    // unrestyled. Without attributes that is what happens, and the caller gets the value itself.
    if (auto* storage = cast<RKStyledTextStorage>(shown); storage && attributes)
        return storageRestyled(storage, attributes);
    if (auto* text = cast<NSAttributedString>(shown))
        return text;
    return make<NSAttributedString>(shown ? shown->description().get() : NS(""), attributes);
}
