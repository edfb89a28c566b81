#pragma once
// The base object of the foundation library. Its reference count lives inside the object and
// changes by single atomic adds, which matters for the many small objects of the libraries.
#include "foundation/Base/KZObject.h"

class TQObject : public KZObject {
    VORN_DECLARE_CLASS(TQObject)
};

// Writes a warning to standard error when an allocation-statistics tool is attached (it cannot
// see counts kept inside objects). Runs once at load.
void TQObjectWarnIfAllocationStatisticsEnabled();
