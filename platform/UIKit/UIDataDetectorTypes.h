#pragma once
// Which kinds of data a text view or web view turns into links; text views and web views share
// the one set.

#include "platform/Foundation/Foundation.h"

// The platform's numbers.
enum UIDataDetectorTypes : NSUInteger {
    UIDataDetectorTypePhoneNumber = 1 << 0,
    UIDataDetectorTypeLink = 1 << 1,
    UIDataDetectorTypeAddress = 1 << 2,
    UIDataDetectorTypeCalendarEvent = 1 << 3,
    UIDataDetectorTypeNone = 0,
    UIDataDetectorTypeAll = 0xFFFFFFFF,
};
