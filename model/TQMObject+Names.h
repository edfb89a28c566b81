#pragma once
// How model objects name themselves in lists and editors: a placeholder for an empty name, an
// indentation for what stands under a parent, and the lookup of an object by its identifier.
#include "platform/Foundation/NSError.h"

class NSObject;
class NSString;
class TQMEditingContext;
class VYVObject;

// Null for null; else the object's "name", or, when that is empty, its placeholder with
// *outIsPlaceholder set (false otherwise), so that editors can show placeholders in grey.
Ref<NSString> TQMNameOrEmptyNameString(NSObject* object, bool* outIsPlaceholder = nullptr);

// The name under the name key (its placeholder when empty), after two spaces when the object has
// a parent under the parent key. Folders always look at "parent".
Ref<NSString> indentedStringForNameKey_parentKey(VYVObject* self, NSString* nameKey, NSString* parentKey);

// The live object of that entity with that primary key; null when there is none or it is deleted,
// and null with the error when the fetch fails.
Ref<VYVObject> lookupObjectWithPersistentIdentifier_entityName_inContext_error(NSString* identifier,
                                                                               NSString* entityName,
                                                                               TQMEditingContext* context,
                                                                               Ref<NSError>* outError);
