/*
 * Defines the runtime class of a content line, whose members are inline.
 */
#include "calendar/JKWMutableCalObjectLine.h"

#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(JKWMutableCalObjectLine, NSObject)
