#pragma once
// The end of every sync set-up: the application delegate makes the sync manager for the local
// database and starts the first sync. False with the error when either fails.
#include "platform/Foundation/NSError.h"

[[nodiscard]] bool SyncSetUpCompleted(Ref<NSError>* outError);
