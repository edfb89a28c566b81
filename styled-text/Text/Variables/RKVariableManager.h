#pragma once
// The variable domains a document offers, searched from the one added last.
#include <vector>

#include "styled-text/Text/Variables/RKVariableDomain.h"

class RKVariableManager : public NSObject {
    VORN_DECLARE_CLASS(RKVariableManager)
public:
    RKVariableManager() { _variableDomains.reserve(5); }

    void addVariableDomain(RKVariableDomain* domain) { _variableDomains.push_back(domain); }
    // Every occurrence.
    void removeVariableDomain(RKVariableDomain* domain);
    // The last added domain's first.
    Ref<NSArray> allVariables() const;
    NSObject* valueForIdentifier(NSString* identifier) const;
    RKVariable* variableForIdentifier(NSString* identifier) const;
    // The variable's text for the value found; without a variable the bare value, which is
    // text only when it is an attributed string (anything else shows its description).
    Ref<NSAttributedString> attributedStringForVariableIdentifier_attributes(NSString* identifier,
                                                                            NSDictionary* attributes) const;

private:
    std::vector<Ref<RKVariableDomain>> _variableDomains;
};
