#pragma once
// Background tasks: a stretch of work the application asks to finish after it leaves the screen.
// Each task has an identifier and an expiration handler that the host calls when the time it
// grants runs out; the application ends each task it began, after the work or in the handler.
#include <cstdint>
#include <functional>

#include "platform/UIKit/UIApplication.h"

using UIBackgroundTaskIdentifier = uint32_t;
inline constexpr UIBackgroundTaskIdentifier UIBackgroundTaskInvalid = 0;

namespace UIApplication_BackgroundTasks {

// A new task's identifier, never UIBackgroundTaskInvalid.
UIBackgroundTaskIdentifier beginBackgroundTaskWithExpirationHandler(UIApplication* application,
                                                                     std::function<void()> handler);
// Ends the task; an identifier that is invalid, unknown or ended is ignored.
void endBackgroundTask(UIApplication* application, UIBackgroundTaskIdentifier identifier);
// The tasks begun and not yet ended.
size_t backgroundTaskCount(UIApplication* application);
// What the host does when the granted time runs out: calls the handler of every task still open,
// in the order they began.
void expireBackgroundTasks(UIApplication* application);
// An application that ends, or goes away, leaves no task behind: another one made later at the
// same address must not find them as its own.
void discardBackgroundTasks(UIApplication* application);

}  // namespace UIApplication_BackgroundTasks
