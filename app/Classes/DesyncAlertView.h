#pragma once
// The question which database to keep after a sync found that this device's and the server's no
// longer share history: "Keep Device Database" and "Keep Sync Database" tell the application
// delegate to correct the desync that way; "Cancel" calls nothing.
#include "platform/Foundation/NSError.h"

class YJIAlert;

enum DesyncAlertButton : NSInteger {
    DesyncAlertCancelButton = 0,
    DesyncAlertKeepDeviceDatabaseButton = 1,
    DesyncAlertKeepSyncDatabaseButton = 2,
};

struct DesyncAlertView {
    // Shows the question for the error; the alert keeps itself until it is answered.
    static Ref<YJIAlert> runAlertViewWithError(NSError* error);
};
