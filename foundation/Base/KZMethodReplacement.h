#pragma once
// Replacing an operation's implementation in a class's method table. The replaced
// implementation is answered so that the replacement can call it.
#include <string_view>

#include "platform/Foundation/Class.h"

// Null when the class does not answer the operation or the replacement's signature differs
// from the operation's. When the class only inherits it, the class gets an override of its own
// and the superclass is left as it was.
IMP KZReplaceInstanceMethodWithMethod(Class* cls, std::string_view operation, Method* method);
IMP KZReplaceInstanceMethodWithSelector(Class* cls, std::string_view operation, std::string_view replacement);
