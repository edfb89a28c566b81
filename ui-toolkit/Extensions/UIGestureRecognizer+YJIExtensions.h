#pragma once
// Extra operations on gesture recognizers: the view under the gesture, and the nearest of a set
// of views to it.
#include "platform/Foundation/NSArray.h"
#include "platform/UIKit/UIGestureRecognizer.h"

// The deepest view that the recognizer's view hit-tests at the gesture's location.
UIView* hitView(UIGestureRecognizer* recognizer);
// Of the views, the one whose centre (in the reference view) is nearest to the gesture's
// location, no farther than the distance; the earlier view on a tie; null when none is as close.
UIView* nearestViewFromViews_relativeToView_maximumDistance(UIGestureRecognizer* recognizer, NSArray* views,
                                                            UIView* referenceView, CGFloat maximumDistance);
