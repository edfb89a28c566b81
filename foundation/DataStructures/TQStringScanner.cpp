/*
 * Constructs the scanner by keeping the string and filling the inherited buffer from it.
 */
#include "foundation/DataStructures/TQStringScanner.h"

#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(TQStringScanner, TQCharacterScanner)

TQStringScanner::TQStringScanner(NSString* string) : _targetString(string) { fetchMoreDataFromString(string); }
