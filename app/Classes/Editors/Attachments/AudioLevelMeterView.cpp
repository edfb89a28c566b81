/*
 * Makes the meter's view transparent, so that what lies behind shows wherever the bar is clipped
 * away.
 */
#include "app/Classes/Editors/Attachments/AudioLevelMeterView.h"

#include "platform/UIKit/UIColor.h"

VORN_DEFINE_CLASS(AudioLevelMeterView, UIView)

AudioLevelMeterView::AudioLevelMeterView(CGRect frame) : UIView(frame) {
    setOpaque(false);
    setBackgroundColor(UIColor::clearColor().get());
}
