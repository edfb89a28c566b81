/*
 * Copies the given bytes once at construction; null data stays null.
 */
#include "foundation/DataStructures/TQAlias.h"

#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(TQAlias, NSObject)

TQAlias::TQAlias(NSData* data) : _aliasData(data ? NSData::dataWithData(data) : nullptr) {}
