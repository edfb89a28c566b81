#pragma once
// The IANA character-set names of the encodings, as XML declarations and MIME headers name them.
#include "platform/Foundation/NSString.h"
#include "platform/Foundation/NSStringEncoding.h"

// The encoding's IANA name, or null for an encoding that has none.
NSString* CFStringConvertEncodingToIANACharSetName(CFStringEncoding encoding);
// Names compare without regard to case, and aliases ("latin1", "UTF8") are understood;
// kCFStringEncodingInvalidId for a name of no encoding the platform has.
CFStringEncoding CFStringConvertIANACharSetNameToEncoding(NSString* name);
