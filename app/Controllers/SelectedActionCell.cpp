/*
 * Builds the selected-row cell on its base class and hands out one shared gutter image.
 */
#include "app/Controllers/SelectedActionCell.h"

#include "platform/UIKit/UITextField.h"

VORN_DEFINE_CLASS(SelectedActionCell, ActionCell)

SelectedActionCell::SelectedActionCell(UITableViewCellStyle style, NSString* reuseIdentifier)
    : ActionCell(style, reuseIdentifier) {}

// Defined here, where UITextField is complete; the header only forward-declares it.
SelectedActionCell::~SelectedActionCell() = default;

UIImage* SelectedActionCell::inspectGutterImage() {
    static const Ref<UIImage> image = UIImage::imageNamed(NS("InspectGutter.png"));
    return image.get();
}
