#pragma once
// The text layout interface: fonts and their descriptors, paragraph styles, run delegates, and
// the framesetter, frames, typesetter, lines and runs, on the same text engine as UIKit.
#include "platform/CoreText/CTBase.h"
#include "platform/CoreText/CTFont.h"
#include "platform/CoreText/CTFontDescriptor.h"
#include "platform/CoreText/CTFrame.h"
#include "platform/CoreText/CTFramesetter.h"
#include "platform/CoreText/CTLine.h"
#include "platform/CoreText/CTParagraphStyle.h"
#include "platform/CoreText/CTRun.h"
#include "platform/CoreText/CTRunDelegate.h"
#include "platform/CoreText/CTTypesetter.h"
