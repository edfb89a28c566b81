#pragma once
// VYVEditingContext(TQMExtensions): what the task model adds to the object database's context.
#include "platform/Foundation/NSError.h"

class NSArray;
class NSString;
class VYVEditingContext;
class VYVEntity;

// The entity of that name in the context's model, or null.
VYVEntity* entityNamed(VYVEditingContext* self, NSString* name);

// Loads the objects that are faults with one fetch per entity, each list cut into parts below
// SQLite's limit of bound variables. Stops at the first fetch that fails.
[[nodiscard]] bool fetchFaults_error(VYVEditingContext* self, NSArray* objects, Ref<NSError>* outError);

// The size of the parts fetchFaults_error cuts a list into.
NSUInteger TQMFaultFetchBatchSize(VYVEditingContext* context);
