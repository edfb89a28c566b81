#pragma once
// Four views that draw a soft shadow round the outside of a view, from the images
// "YJIShadowBorderBottom.png", "YJIShadowBorderTop.png", "YJIShadowBorderLeft.png" and
// "YJIShadowBorderRight.png" stretched from their middles. They lie outside the view's bounds,
// so the view must not clip to its bounds.
#include "platform/Foundation/NSArray.h"
#include "platform/UIKit/UIView.h"

// Adds the four edge views to the view and answers them in the order bottom, top, left, right.
Ref<NSArray> YJIViewAddShadowEdges(UIView* view);
// Places the edge views round the view's bounds, 16 points thick; the first two swap sides
// when shadowAtBottomFirst is false. Does nothing unless exactly four views are given.
void YJIViewLayoutShadowEdges(UIView* view, NSArray* edgeViews, bool shadowAtBottomFirst);
