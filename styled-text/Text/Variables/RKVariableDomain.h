#pragma once
// A group of variables and their current values, each by identifier. A value may stand without
// a variable and a variable without a value.
#include "platform/Foundation/NSDictionary.h"
#include "styled-text/Text/Variables/RKVariable.h"

class RKVariableDomain : public NSObject {
    VORN_DECLARE_CLASS(RKVariableDomain)
public:
    RKVariableDomain() = default;

    Ref<NSArray> allVariables() const { return _variablesByIdentifier->allValues(); }
    // Replaces a variable of the same identifier.
    void registerVariable(RKVariable* variable);
    RKVariable* registerVariableWithIdentifier_displayName(NSString* identifier, NSString* displayName);
    RKVariable* registerVariableWithIdentifier_displayName_defaultValue_displayValueKeyPath_formatter(
        NSString* identifier, NSString* displayName, NSObject* defaultValue, NSString* displayValueKeyPath,
        NSFormatter* formatter);
    RKVariable* variableForIdentifier(NSString* identifier) const;
    void deregisterVariable(RKVariable* variable) { deregisterVariableForIdentifier(variable->identifier()); }
    void deregisterVariableForIdentifier(NSString* identifier);
    // The values stay.
    void deregisterAllVariables() { _variablesByIdentifier->removeAllObjects(); }

    NSObject* valueForIdentifier(NSString* identifier) const;
    // Null removes the value.
    void takeValue_forIdentifier(NSObject* value, NSString* identifier);

private:
    Ref<NSMutableDictionary> _variablesByIdentifier = NSMutableDictionary::dictionary();
    Ref<NSMutableDictionary> _valuesByVariableIdentifier = NSMutableDictionary::dictionary();
};
