#pragma once
// Scrolling a scroll view by itself while a finger drags something near one of its edges: the
// deeper into the edge band (48.4 pt) or the farther beyond the edge, the bigger each step. A
// caller fires performAutoscroll from a repeating timer of autoscrollTimerInterval while
// shouldAutoscroll answers true. A drag recognizer scrolls only once it has overcome its
// hysteresis, and only toward where it is heading.
//
// A step is floor(14.166667 * (d / 48.4)^0.25) points for a finger d points past the band's inner
// edge, worked out in single precision so that every machine takes the same steps.
#include "platform/UIKit/UIScrollView.h"

enum YJIAutoscrollDirection : NSUInteger {
    YJIAutoscrollDirectionLeft = 1,
    YJIAutoscrollDirectionUp = 2,
    YJIAutoscrollDirectionRight = 4,
    YJIAutoscrollDirectionDown = 8,
    YJIAutoscrollDirectionAll = 15,
};

inline constexpr CGFloat YJIAutoscrollEdgeBand = 48.4;
inline constexpr float YJIAutoscrollStepScale = 14.166667f;

NSTimeInterval autoscrollTimerInterval(UIScrollView* scrollView);
// The directions that apply for the recognizer now, of those given.
NSUInteger YJIAutoscrollAllowedDirections(UIScrollView* scrollView, UIGestureRecognizer* recognizer,
                                          NSUInteger directions);
// Whether the recognizer's location lies in the band of an allowed edge or outside the view.
bool shouldAutoscrollWithRecognizer_allowedDirections(UIScrollView* scrollView, UIGestureRecognizer* recognizer,
                                                      NSUInteger directions);
bool shouldAutoscrollWithRecognizer(UIScrollView* scrollView, UIGestureRecognizer* recognizer);
// Scrolls one step within the content's limits and answers how far the offset moved.
CGPoint performAutoscrollWithRecognizer_allowedDirections(UIScrollView* scrollView, UIGestureRecognizer* recognizer,
                                                          NSUInteger directions);
// The size of one step for a finger the distance past the band's inner edge.
CGFloat YJIAutoscrollStep(CGFloat distance);
