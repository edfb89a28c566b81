#pragma once
// What the sync set-up screens share beyond their base class: the idiom they lay out for (a
// platform that cannot tell counts as the phone), the clear image that lines rows up with the
// one that shows the check mark, and the grey-dissolve duration of a screen change.
#include "platform/UIKit/UIDevice.h"
#include "platform/UIKit/UIImage.h"

inline bool SyncSetUpIsPad() { return UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad; }

// The height of a set-up table's rows for the idiom.
inline CGFloat SyncSetUpRowHeight() { return SyncSetUpIsPad() ? 64 : 50; }

// The size of "BlueCheck.png", filled with clear colour; made on first use and kept.
UIImage* SyncSetUpClearCheckImage();
