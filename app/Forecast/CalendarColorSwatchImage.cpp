/*
 * Draws the dot anew into its own bitmap context on each call, while the clear image is drawn once
 * and kept. The order of the tests decides: a colour wins even for a birthday calendar, and a null
 * calendar falls through to the clear image.
 */
#include "app/Forecast/CalendarColorSwatchImage.h"

#include "platform/CoreGraphics/CGContext.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UIScreen.h"
#include "ui-toolkit/Drawing/HVRoundedRect.h"

namespace {

constexpr CGSize SwatchSize = {20, 20};
constexpr CGFloat DotRadius = 7;

}  // namespace

Ref<UIImage> CalendarColorSwatchImage(EKCalendar* calendar) {
    if (calendar && calendar->CGColor()) {
        UIGraphicsBeginImageContextWithOptions(SwatchSize, false, UIScreen::mainScreen()->scale());
        CGContextRef context = UIGraphicsGetCurrentContext();
        // With a width of 20 and a radius of 7, x is 3. The dot covers 3 to 17 across and 4 to 18
        // down, one point below the centre.
        const CGFloat x = SwatchSize.width / 2 - DotRadius;
        const CGRect dot = CGRectMake(x, x + 1, 2 * DotRadius, 2 * DotRadius);
        CGContextBeginPath(context);
        HVAddRoundedRectToContext(context, dot, DotRadius);
        UIColor::whiteColor()->setFill();
        CGContextFillPath(context);
        Ref<UIColor> colour = UIColor::colorWithCGColor(calendar->CGColor())->colorWithAlphaComponent(0.33);
        // Filling consumed the path, so it is built again. The white beneath keeps the background
        // from showing through the 33% tint.
        CGContextBeginPath(context);
        HVAddRoundedRectToContext(context, dot, DotRadius);
        colour->setFill();
        colour->setStroke();
        CGContextDrawPath(context, kCGPathFillStroke);
        Ref<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        return image;
    }
    if (calendar && calendar->type() == EKCalendarTypeBirthday)
        return UIImage::imageNamed(NS("BirthdayCalendarIcon.png"));
    // Drawn on the first call that needs it; the leaked reference keeps it alive for the process.
    static UIImage* const clear = [] {
        UIGraphicsBeginImageContextWithOptions(SwatchSize, false, UIScreen::mainScreen()->scale());
        Ref<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        return image.leakRef();
    }();
    return clear;
}
