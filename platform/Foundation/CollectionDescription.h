#pragma once
// The nested text that collections give as their description: old-style property-list text,
// four spaces of indent per level, strings quoted when they need it.
#include <string>

#include "platform/Foundation/NSObject.h"

// A member's text at the given nesting level.
std::u16string collectionMemberDescription(NSObject* member, NSObject* locale, NSUInteger level);
std::u16string collectionIndent(NSUInteger level);
