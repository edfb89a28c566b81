/*
 * Paints the status bar into a Core Graphics context and sums up what it shows as a string that
 * can be compared with an earlier one. Both read the application's hidden flag, style and
 * orientation afresh and get the time from the same helper, so nothing is kept between calls. The
 * bar's rectangle comes from the device profile, its width following the orientation.
 */
#include "platform/UIKitHost/StatusBarDrawing.h"

#include <cstdio>

#include "platform/Foundation/NSCalendar.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSDateComponents.h"
#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIFont.h"

namespace vorn_host {

namespace {

// The hour has no leading zero and the minute has two digits, so five past nine reads "9:05". The
// longest time, such as "23:59", takes six bytes with its terminator.
std::string clockText() {
    Ref<NSCalendar> calendar = NSCalendar::currentCalendar();
    Ref<NSDateComponents> time =
        calendar->components_fromDate(NSCalendarUnitHour | NSCalendarUnitMinute, NSDate::date().get());
    char text[8];
    std::snprintf(text, sizeof text, "%d:%02d", static_cast<int>(time->hour()), static_cast<int>(time->minute()));
    return text;
}

}  // namespace

CGRect statusBarArea(UIApplication* application) {
    const UIDeviceProfile& profile = UIDeviceProfile::shared();
    const CGSize window = profile.windowSize(application->statusBarOrientation());
    return CGRectMake(0, 0, window.width, profile.statusBarHeight());
}

std::string statusBarAppearance(UIApplication* application) {
    if (application->isStatusBarHidden())
        return "hidden";
    // The time counts in whole minutes, so the string stays equal within a minute unless the style
    // or orientation changes.
    return std::to_string(application->statusBarStyle()) + " " + std::to_string(application->statusBarOrientation()) +
           " " + clockText();
}

void drawStatusBar(CGContextRef context, UIApplication* application) {
    if (application->isStatusBarHidden())
        return;
    const CGRect bar = statusBarArea(application);
    const UIStatusBarStyle style = application->statusBarStyle();
    // The fill colour is changed twice below; saving the state keeps that from reaching the
    // caller's later drawing.
    CGContextSaveGState(context);
    switch (style) {
    case UIStatusBarStyleBlackTranslucent: UIColor::colorWithWhite_alpha(0, 0.5)->setFill(); break;
    case UIStatusBarStyleBlackOpaque: UIColor::colorWithWhite_alpha(0, 1)->setFill(); break;
    default: UIColor::colorWithWhite_alpha(0.85, 1)->setFill(); break;
    }
    CGContextFillRect(context, bar);

    Ref<UIFont> font = UIFont::boldSystemFontOfSize(14);
    Ref<NSString> clock = NSString::stringWithUTF8String(clockText());
    UIColor::colorWithWhite_alpha(style == UIStatusBarStyleDefault ? 0.1 : 1, 1)->setFill();
    // The measured size centres the text: 40 points of text in a 768-point bar start at x 364.
    const CGSize size = sizeWithFont(clock.get(), font.get());
    drawAtPoint_withFont(clock.get(), CGPointMake((bar.size.width - size.width) / 2, (bar.size.height - size.height) / 2),
                         font.get());
    CGContextRestoreGState(context);
}

}  // namespace vorn_host
