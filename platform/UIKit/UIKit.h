#pragma once
// The user interface layer: fonts, colours, the current graphics context and text drawing.
#include "platform/UIKit/NSAttributedString+UIStringDrawing.h"
#include "platform/UIKit/NSParagraphStyle.h"
#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "platform/UIKit/NSText.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIGraphics.h"
