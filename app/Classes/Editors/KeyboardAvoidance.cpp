/*
 * Resizes an editor's content within its root view as the keyboard comes and goes, changing only
 * the height and taking the timing from the notification. The two functions share no state: hiding
 * stretches the content to the root's bottom and does not restore an earlier height.
 */
#include "app/Classes/Editors/KeyboardAvoidance.h"

#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSNotification.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSValue.h"
#include "platform/UIKit/UIKeyboard.h"
#include "platform/UIKit/UIView.h"

void EditorAvoidKeyboard(NSNotification* notification, UIView* root, UIView* content) {
    NSDictionary* info = notification->userInfo();
    auto* frameValue = info ? cast<NSValue>(info->objectForKey(UIKeyboardFrameEndUserInfoKey)) : nullptr;
    auto* duration = info ? cast<NSNumber>(info->objectForKey(UIKeyboardAnimationDurationUserInfoKey)) : nullptr;
    auto* curve = info ? cast<NSNumber>(info->objectForKey(UIKeyboardAnimationCurveUserInfoKey)) : nullptr;
    if (!frameValue)
        return;
    // The keyboard's frame is in window coordinates, which a null source view stands for, and is
    // cut to the part that covers the root. If they don't overlap, the content is left alone.
    const CGRect keyboard =
        CGRectIntersection(root->convertRect_fromView(frameValue->CGRectValue(), nullptr), root->bounds());
    if (CGRectIsEmpty(keyboard))
        return;
    UIView::beginAnimations_context(NS("AvoidKeyboard"), nullptr);
    // Starts from what is on screen, so a change during a running animation does not jump.
    UIView::setAnimationBeginsFromCurrentState(true);
    UIView::setAnimationDuration(duration ? duration->doubleValue() : 0);
    if (curve)
        UIView::setAnimationCurve(static_cast<UIViewAnimationCurve>(curve->integerValue()));
    CGRect frame = content->frame();
    // With the content at y 94 and the keyboard's top at 400, the height becomes 306. This needs
    // the content's frame to be in the root's coordinates, as for a direct subview.
    frame.size.height = CGRectGetMinY(keyboard) - frame.origin.y;
    content->setFrame(frame);
    UIView::commitAnimations();
}

void EditorStopAvoidingKeyboard(NSNotification* notification, UIView* root, UIView* content) {
    NSDictionary* info = notification->userInfo();
    auto* duration = info ? cast<NSNumber>(info->objectForKey(UIKeyboardAnimationDurationUserInfoKey)) : nullptr;
    UIView::beginAnimations_context(NS("DoneAvoidingKeyboard"), nullptr);
    UIView::setAnimationDuration(duration ? duration->doubleValue() : 0);
    CGRect frame = content->frame();
    frame.size.height = CGRectGetMaxY(root->bounds()) - frame.origin.y;
    content->setFrame(frame);
    UIView::commitAnimations();
}
