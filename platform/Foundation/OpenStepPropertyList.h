#pragma once
// The platform's text form of property lists, as a string's propertyList reads it: strings
// (quoted, or bare words of letters, digits and "_$+/:.-"), arrays "( a, b )", dictionaries
// "{ key = value; }", data "<0fa1 22>", with "//" and "/* */" comments. A text that is not
// one value is tried as the body of a dictionary without its braces ("a = 1; b = 2;"). A text
// in the XML form ("<?xml", "<!DOCTYPE" or "<plist" first) is read as XML.
#include "platform/Foundation/NSObject.h"
#include "platform/Foundation/NSString.h"

inline constexpr NSString* NSParseErrorException = NS("NSParseErrorException");

// Raises NSParseErrorException for malformed text.
id propertyListFromOpenStepText(NSString* text);
