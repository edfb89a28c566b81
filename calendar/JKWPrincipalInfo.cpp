/*
 * Defines the runtime class of a principal, whose accessors are inline.
 */
#include "calendar/JKWPrincipalInfo.h"

VORN_DEFINE_CLASS(JKWPrincipalInfo, NSObject)
