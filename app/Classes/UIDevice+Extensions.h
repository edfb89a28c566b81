#pragma once
// Extra device queries of the application.
class UIDevice;

// The device multitasks and the bundle's information does not ask the application to end when it
// leaves the foreground ("UIApplicationExitsOnSuspend"). Worked out once per process.
bool isMultitaskingEnabled(UIDevice* self);
