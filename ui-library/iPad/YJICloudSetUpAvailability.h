#pragma once
// Whether the application menu offers "Set Up iCloud": the document store can prompt for cloud
// access, which it can once the platform gives the application a cloud container.
bool YJICanPromptForCloudAccess();
