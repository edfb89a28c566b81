#pragma once
// Told how far a long read of the transaction log has come (opening, rebuilding, merging).
#include "platform/Foundation/NSObject.h"

class XMLDataStoreStatus {
public:
    virtual ~XMLDataStoreStatus() = default;
    // A fraction from 0 to 1.
    virtual void xmlDataStorePercentCompleted(double fraction) = 0;
};

inline void XMLDataStoreReportProgress(XMLDataStoreStatus* status, double fraction) {
    if (status)
        status->xmlDataStorePercentCompleted(fraction);
}
