#pragma once
// The import and export screens follow one another as form sheets: each is the root of a new
// navigation controller presented from the application controller's top view controller after
// the previous sheet was dismissed, so that at most one of them shows.
#include "platform/UIKit/UIViewController.h"

// Dismisses the sheet the screen is in (when it is in one) and presents the next screen.
void YJIReplaceSyncSheet(UIViewController* current, UIViewController* next);
void YJIPresentSyncSheet(UIViewController* screen);
// Closes the screen's sheet and the shared connection.
void YJICancelSyncSheet(UIViewController* current);
// Forgets the account of the sync type and shows the sign-in screen again in place of the current
// sheet.
void YJISignOutOfSyncSheet(UIViewController* current, NSUInteger syncType, bool isExporting);
