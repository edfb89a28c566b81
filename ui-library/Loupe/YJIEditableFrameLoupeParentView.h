#pragma once
// The view that receives the loupe of an editable frame: asked of the frame, the outermost view
// under the window in the frame's responder chain.
#include "platform/UIKit/UIView.h"

// A window answers nothing; a view answers its next responder's answer, or itself when that is
// nothing; any other responder passes the question on to its next responder.
UIView* parentViewForEditableFrameLoupe(UIResponder* responder, UIView* frame);
