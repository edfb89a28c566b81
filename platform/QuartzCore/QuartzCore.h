#pragma once
#include "platform/QuartzCore/CAAnimation.h"
#include "platform/QuartzCore/CAGradientLayer.h"
#include "platform/QuartzCore/CALayer.h"
#include "platform/QuartzCore/CAMediaTimingFunction.h"
#include "platform/QuartzCore/CAShapeLayer.h"
#include "platform/QuartzCore/CATransaction.h"
