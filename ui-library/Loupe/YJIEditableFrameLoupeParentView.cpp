/*
 * Recurses up the responder chain and, as the calls return, keeps the last view met before a
 * window or the chain's end.
 */
#include "ui-library/Loupe/YJIEditableFrameLoupeParentView.h"

#include "platform/UIKit/UIWindow.h"

UIView* parentViewForEditableFrameLoupe(UIResponder* responder, UIView* frame) {
    if (!responder || cast<UIWindow>(responder))
        return nullptr;
    UIView* answer = parentViewForEditableFrameLoupe(responder->nextResponder(), frame);
    if (auto* view = cast<UIView>(responder))
        return answer ? answer : view;
    return answer;
}
