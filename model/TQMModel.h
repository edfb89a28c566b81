#pragma once
// The one model of the task model for the whole process: the bundle resource "Vornix.xvyv" read
// by the object database, made on the first request and immutable afterwards.
//
// The worker thread that opens a document usually asks first, while the main thread may ask at
// the same time, so the loading runs under a lock. A failed load is logged and remembered by
// nothing: the next request tries again.
#include "object-database/VYVModel.h"

class NSArray;
class NSSet;

// The shared model, or null when it cannot be loaded.
VYVModel* TQMModel();

// The keys that a project info answers by reading and writing its task: every attribute name of
// the "Task" entity, then "estimatedTimeSpan", "flaggedEffectiveBooleanState", "repeats",
// "noteXMLElement", "noteExists" and "plainTextNote". Null until the model has loaded.
NSArray* TQMForwardedTaskKeys();
NSSet* TQMForwardedTaskKeySet();
