#pragma once
// A named placeholder of styled text: its key, the name shown for it, the value used when none
// is given, and how a value becomes text (a key path into the value, then a formatter).
#include "platform/Foundation/NSAttributedString.h"
#include "platform/Foundation/NSFormatter.h"

class RKVariable : public NSObject {
    VORN_DECLARE_CLASS(RKVariable)
public:
    RKVariable() = default;

    static Ref<RKVariable> variableWithIdentifier_displayName_defaultValue_displayValueKeyPath_formatter(
        NSString* identifier, NSString* displayName, NSObject* defaultValue, NSString* displayValueKeyPath,
        NSFormatter* formatter);

    NSString* identifier() const { return _identifier; }
    void setIdentifier(NSString* identifier);
    NSString* displayName() const { return _displayName; }
    void setDisplayName(NSString* displayName);
    NSObject* defaultValue() const { return _defaultValue; }
    void setDefaultValue(NSObject* value) { _defaultValue = value; }
    NSFormatter* formatter() const { return _formatter; }
    void setFormatter(NSFormatter* formatter) { _formatter = formatter; }
    NSString* displayValueKeyPath() const { return _displayValueKeyPath; }
    void setDisplayValueKeyPath(NSString* keyPath);

    // The value (or the default value) as text with the attributes; the display name when there
    // is neither, and the empty text when there is no display name either.
    Ref<NSAttributedString> attributedStringForObject_attributes(NSObject* value, NSDictionary* attributes);

private:
    Ref<NSString> _identifier;
    Ref<NSString> _displayName;
    Ref<NSObject> _defaultValue;
    Ref<NSFormatter> _formatter;
    Ref<NSString> _displayValueKeyPath;
};
