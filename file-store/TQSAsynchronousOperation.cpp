/*
 * Defines the runtime class of the abstract operation, under TQObject.
 */
#include "file-store/TQSAsynchronousOperation.h"

#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(TQSAsynchronousOperation, TQObject)
