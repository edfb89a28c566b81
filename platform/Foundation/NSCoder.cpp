/*
 * Supplies the class definition for NSCoder, with NSObject as its parent.
 */
#include "platform/Foundation/NSCoder.h"

#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(NSCoder, NSObject)
