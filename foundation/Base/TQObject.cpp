/*
 * Registers the TQObject class and, during static initialisation, checks the environment and may
 * write a notice to standard error.
 */
#include "foundation/Base/TQObject.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(TQObject, KZObject)

void TQObjectWarnIfAllocationStatisticsEnabled() {
    // Presence alone counts: a variable set to an empty value also triggers the notice.
    if (!std::getenv("OAAllocationStatisticsOutputMask") && !std::getenv("OAKeepBacktraces"))
        return;
    static const char warning[] = "ERROR: Both TQObject inline ref counting and Instruments's Allocations are enabled.\n";
    for (int i = 0; i < 10; ++i) {
        // Goes straight to the descriptor, so no stream object has to be constructed yet.
        if (write(STDERR_FILENO, warning, std::strlen(warning)) < 0)
            return;
    }
}

namespace {
// At load, as the registrations are: it reads nothing but the environment.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] const bool warnedAtLoad = (TQObjectWarnIfAllocationStatisticsEnabled(), true);
VORN_LOAD_TIME_REGISTRATION_END
}
