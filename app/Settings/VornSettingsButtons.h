#pragma once
// The shiny buttons in the Settings screen's rows: Install, Reset and Compact.
#include "platform/UIKit/UIButton.h"

inline constexpr CGFloat VornSettingsButtonHeight = 31;
inline constexpr CGFloat VornSettingsButtonFontSize = 15;
// Room around a button's title, added to the title's width.
inline constexpr CGFloat VornSettingsButtonPadding = 22;
// Between Compact and Reset.
inline constexpr CGFloat VornSettingsButtonGap = 10;

enum VornSettingsButtonColor { VornSettingsBlueButton, VornSettingsRedButton };

// A button of the given width and the row buttons' height, its action sent on touch-up inside.
Ref<UIButton> VornSettingsAccessoryButton(NSString* title, VornSettingsButtonColor color, CGFloat width,
                                          NSObject* target, SEL action);
