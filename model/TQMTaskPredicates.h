#pragma once
// The shared conditions on tasks that the live fetches, the forecast and the date timers use:
// remaining (open, in the inbox or an active project, not the root of a single-actions project),
// due soon and overdue. The variant says how the inbox counts.
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSPredicate.h"

enum TQMRemainingTaskVariant : int32_t {
    // Inbox items count as remaining: "inInbox" or an active containing project.
    TQMRemainingTaskVariantWithInbox = 0,
    // Only tasks of active projects: an active containing project and not "inInbox".
    TQMRemainingTaskVariantProjectsOnly = 1,
};

// Appends the remaining-task conditions, each one predicate, to be joined by "and".
void TQMAddRemainingTaskSubpredicates(NSMutableArray* predicates, TQMRemainingTaskVariant variant);
// Due soon but not overdue, remaining, and not waiting for a future start date. Made once per
// process and variant.
NSPredicate* TQMDueSoonTaskPredicate(TQMRemainingTaskVariant variant);
// Overdue and remaining. Made once per process and variant.
NSPredicate* TQMOverdueTaskPredicate(TQMRemainingTaskVariant variant);
