/*
 * Keeps two independent maps under the same identifiers, one of variables and one of values.
 * Registering or removing a variable never touches its value, and setting a value needs no
 * variable. Lookups with a null identifier give null.
 */
#include "styled-text/Text/Variables/RKVariableDomain.h"

#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(RKVariableDomain, NSObject)

void RKVariableDomain::registerVariable(RKVariable* variable) {
    // The key is the identifier held at this moment. A later setIdentifier on the variable doesn't
    // move the entry, and deregisterVariable would then look under the new identifier.
    _variablesByIdentifier->setObject_forKey(variable, variable->identifier());
}

RKVariable* RKVariableDomain::registerVariableWithIdentifier_displayName(NSString* identifier, NSString* displayName) {
    return registerVariableWithIdentifier_displayName_defaultValue_displayValueKeyPath_formatter(identifier, displayName,
                                                                                                nullptr, nullptr, nullptr);
}

RKVariable* RKVariableDomain::registerVariableWithIdentifier_displayName_defaultValue_displayValueKeyPath_formatter(
    NSString* identifier, NSString* displayName, NSObject* defaultValue, NSString* displayValueKeyPath,
    NSFormatter* formatter) {
    Ref<RKVariable> variable = RKVariable::variableWithIdentifier_displayName_defaultValue_displayValueKeyPath_formatter(
        identifier, displayName, defaultValue, displayValueKeyPath, formatter);
    registerVariable(variable);
    // The result is a raw pointer kept alive by the map, not by the local reference, so it must
    // not be relied on after the variable is deregistered or replaced.
    return variableForIdentifier(identifier);
}

RKVariable* RKVariableDomain::variableForIdentifier(NSString* identifier) const {
    return identifier ? cast<RKVariable>(_variablesByIdentifier->objectForKey(identifier)) : nullptr;
}

void RKVariableDomain::deregisterVariableForIdentifier(NSString* identifier) {
    // A value stored under this identifier remains and serves a variable registered under it
    // later.
    if (identifier)
        _variablesByIdentifier->removeObjectForKey(identifier);
}

NSObject* RKVariableDomain::valueForIdentifier(NSString* identifier) const {
    return identifier ? _valuesByVariableIdentifier->objectForKey(identifier) : nullptr;
}

void RKVariableDomain::takeValue_forIdentifier(NSObject* value, NSString* identifier) {
    if (value)
        _valuesByVariableIdentifier->setObject_forKey(value, identifier);
    else
        _valuesByVariableIdentifier->removeObjectForKey(identifier);
}
