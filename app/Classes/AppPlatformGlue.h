#pragma once
// Small pieces that tie the application to the platform: the one expiration handler every
// background task of the application begins with, and the removal of old background-task logs
// at launch.
#include <functional>

class NSString;

// Logs that the task expired and does nothing else: the work it covered goes on until the
// platform ends the process.
const std::function<void()>& AppSharedExpirationHandler();

// Removes the files "BackgroundTasks *.log" from the folder (by default the Documents folder of
// the application's container); folders of such names stay, and a file that cannot be removed
// is logged and skipped.
void AppRemoveOldBackgroundTaskLogs(NSString* folder = nullptr);
