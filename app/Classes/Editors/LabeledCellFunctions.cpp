/*
 * Builds or dresses small UIKit pieces for callers, who pass in the view or annotation concerned.
 * The functions share no state and may be called in any order. Only the searching row depends on
 * something that changes: its text follows the reachability object at the moment of the call and
 * is not updated afterwards.
 */
#include "app/Classes/Editors/LabeledCellFunctions.h"

#include "app/Classes/Editors/EditorStrings.h"
#include "app/UIKit-Extensions/UIColor+VornExtensions.h"
#include "app/Views/UnselectableCell.h"
#include "file-store/NetReachability.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/UIKit/UIImageView.h"

Ref<UIButton> TargetPositionCheckmarkButton(NSObject* annotation) {
    if (!respondsToSelector(annotation, "context"))
        return UIButton::buttonWithType(UIButtonTypeDetailDisclosure);
    Ref<UIButton> button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setImage_forState(UIImage::imageNamed(NS("BlueCircleCheckmark.png")).get(), UIControlStateNormal);
    button->sizeToFit();
    return button;
}

void ApplyShadowedLabelStyle(UILabel* label) {
    label->setTextColor(UIColor_VornExtensions::shadowedLabelColor().get());
    label->setBackgroundColor(UIColor::clearColor().get());
    label->setShadowColor(UIColor_VornExtensions::shadowedLabelShadowColor().get());
    label->setShadowOffset(CGSizeMake(0, 1));
}

void SetCheckmarkAccessoryView(UITableViewCell* cell) {
    Ref<UIImageView> check = make<UIImageView>(UIImage::imageNamed(NS("BlueCheck.png")).get());
    check->setHighlightedImage(UIImage::imageNamed(NS("WhiteCheck.png")).get());
    cell->setAccessoryView(check.get());
}

Ref<UnselectableCell> SearchingPlaceholderCell(NetReachability* reachability) {
    Ref<UnselectableCell> cell = make<UnselectableCell>();
    UILabel* label = cell->textLabel();
    label->setFont(UIFont::italicSystemFontOfSize(18).get());
    label->setTextColor(UIColor::grayColor().get());
    // A null reachability object counts as no Wi-Fi, and the leading test keeps the two calls
    // after it from running on null. Reachable over cellular gives true && true && false.
    const bool onWiFi = reachability && reachability->isReachable() && !reachability->isUsingCell();
    label->setText(EditorLocalizedString(onWiFi ? NS("Searching...") : NS("No Wi-Fi connection")).get());
    return cell;
}
