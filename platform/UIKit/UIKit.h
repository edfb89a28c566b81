#pragma once
// The user interface layer: the application, windows, views and responders, fonts, colours,
// the current graphics context and text drawing.
#include "platform/UIKit/NSAttributedString+UIStringDrawing.h"
#include "platform/UIKit/NSParagraphStyle.h"
#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "platform/UIKit/NSText.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIDevice.h"
#include "platform/UIKit/UIEvent.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UIResponder.h"
#include "platform/UIKit/UIScreen.h"
#include "platform/UIKit/UITouch.h"
#include "platform/UIKit/UIView.h"
#include "platform/UIKit/UIViewController.h"
#include "platform/UIKit/UIWindow.h"
