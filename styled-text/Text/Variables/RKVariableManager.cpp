/*
 * Answers variable lookups across an ordered list of domains, walking it backwards so that a later
 * domain overrides an earlier one. Values and variables are searched separately, then combined
 * into text.
 */
#include "styled-text/Text/Variables/RKVariableManager.h"

#include <algorithm>

#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(RKVariableManager, NSObject)

void RKVariableManager::removeVariableDomain(RKVariableDomain* domain) {
    // Compares with isEqual rather than by pointer, and erases every match.
    std::erase_if(_variableDomains, [domain](const Ref<RKVariableDomain>& held) { return held->isEqual(domain); });
}

Ref<NSArray> RKVariableManager::allVariables() const {
    Ref<NSMutableArray> variables = NSMutableArray::array();
    // Nothing is merged: an identifier registered in two domains appears twice, the overriding
    // variable first.
    for (auto domain = _variableDomains.rbegin(); domain != _variableDomains.rend(); ++domain)
        variables->addObjectsFromArray((*domain)->allVariables());
    return variables;
}

NSObject* RKVariableManager::valueForIdentifier(NSString* identifier) const {
    for (auto domain = _variableDomains.rbegin(); domain != _variableDomains.rend(); ++domain)
        if (NSObject* value = (*domain)->valueForIdentifier(identifier))
            return value;
    return nullptr;
}

RKVariable* RKVariableManager::variableForIdentifier(NSString* identifier) const {
    for (auto domain = _variableDomains.rbegin(); domain != _variableDomains.rend(); ++domain)
        if (RKVariable* variable = (*domain)->variableForIdentifier(identifier))
            return variable;
    return nullptr;
}

Ref<NSAttributedString> RKVariableManager::attributedStringForVariableIdentifier_attributes(NSString* identifier,
                                                                                           NSDictionary* attributes) const {
    // The two lookups may end in different domains: a value set in the last domain is shown
    // through a variable registered only in the first. A null value is still passed on, so that
    // the variable can use its default.
    NSObject* value = valueForIdentifier(identifier);
    if (RKVariable* variable = variableForIdentifier(identifier))
        return variable->attributedStringForObject_attributes(value, attributes);
    if (!value)
        return nullptr;
    // Attributed text is returned as it is, without the caller's attributes.
    if (auto* text = cast<NSAttributedString>(value))
        return text;
    return make<NSAttributedString>(value->description(), attributes);
}
