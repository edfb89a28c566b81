#pragma once
// View helpers the screens share: the first responder in a tree, the count badge drawn at a
// view's right edge, the cell around a view, and a grouped table background.
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UITableViewCell.h"
#include "platform/UIKit/UIView.h"

struct UIView_VornExtensions {
    // The view or the first of its subviews, depth first, that is the first responder.
    static UIView* findFirstResponderStartingAtView(UIView* view);
    static constexpr CGFloat BadgeFontSize = 16;
    static constexpr CGFloat BadgeRightMargin = 7;
};

// Draws the number as a white count on a pill of the colour at the view's right edge, into the
// current context (for the view's drawRect), and answers the width from the right edge to the
// text's left edge: the text's width, half its height and the margin of 7 points.
CGFloat drawIndicatorNumber_inColor(UIView* view, NSInteger number, UIColor* color);
UITableViewCell* enclosingTableViewCell(UIView* view);
// A grouped table view behind every subview, filling the view as it resizes, taking no touches.
void addGroupTableViewBackground(UIView* view);
// The nearest superview (not the view itself) of the class or a subclass.
UIView* enclosingViewOfClass(UIView* view, const Class* cls);
