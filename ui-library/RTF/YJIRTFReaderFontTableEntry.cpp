/*
 * Holds only the class definition; the entry's members are inline in the header.
 */
#include "ui-library/RTF/YJIRTFReaderFontTableEntry.h"

#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(YJIRTFReaderFontTableEntry, TQObject)
