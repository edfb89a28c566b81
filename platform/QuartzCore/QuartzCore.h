#pragma once
#include "platform/QuartzCore/CAAnimation.h"
#include "platform/QuartzCore/CALayer.h"
#include "platform/QuartzCore/CAMediaTimingFunction.h"
#include "platform/QuartzCore/CATransaction.h"
