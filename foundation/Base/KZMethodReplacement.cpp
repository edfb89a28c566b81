#include "foundation/Base/KZMethodReplacement.h"

IMP KZReplaceInstanceMethodWithMethod(Class* cls, std::string_view operation, Method* method) {
    Method* found = cls ? cls->instanceMethod(operation) : nullptr;
    // A replacement of another signature would be called through the wrong function type.
    if (!found || !method || method->types() != found->types())
        return nullptr;
    IMP replaced = found->implementation();
    Class* superclass = cls->superclass();
    if (superclass && superclass->instanceMethod(operation) == found)
        cls->addMethod(operation, method);
    else
        found->setImplementation(method->implementation());
    return replaced;
}

IMP KZReplaceInstanceMethodWithSelector(Class* cls, std::string_view operation, std::string_view replacement) {
    return KZReplaceInstanceMethodWithMethod(cls, operation, cls ? cls->instanceMethod(replacement) : nullptr);
}
