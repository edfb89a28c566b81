#pragma once
// Which delegation, if any, shares an action.
class TQMDelegation;
class TQMTask;

// The first active delegation that holds the action, or null.
TQMDelegation* delegation(TQMTask* self);
