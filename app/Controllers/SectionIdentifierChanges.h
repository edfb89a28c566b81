#pragma once
// How much two builds of a list differ, counted the way the animated update decides between
// animating and reloading: the identifiers that one list of sections holds and the other does
// not, both ways. A list's identifiers are each section's persistent identifier and each of its
// rows' "persistentIdentifier", every one counted once however often it appears; an identifier
// that is not a string, or none, counts as the empty string.
#include <cstddef>

#include "platform/Foundation/NSArray.h"

// The count, or limit + 1 as soon as the count passes the limit.
size_t countChangedSectionIdentifiers(NSArray* previousSections, NSArray* currentSections, size_t limit);
