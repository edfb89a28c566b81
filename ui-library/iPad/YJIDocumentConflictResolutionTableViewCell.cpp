/*
 * Draws one row of the conflict list and keeps it in step with the version, preview and
 * orientation set on it. The setters do nothing for an unchanged value; a new version fills the
 * labels at once, while a new preview or orientation asks for a layout. layoutSubviews places the
 * dot, then the preview between the dot and LabelsLeft, then the two labels, and scales the
 * preview's image there, since its size depends on the row's height and the inset. After a change
 * of selection or highlight the background is worked out again from the cell's state.
 */
#include "ui-library/iPad/YJIDocumentConflictResolutionTableViewCell.h"

#include <cmath>

#include "file-store/DocumentStore/TQSDocumentStoreFileItem.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UIScreen.h"
#include "ui-toolkit/Drawing/HVGeometry.h"
#include "ui-toolkit/Drawing/HVImage.h"
#include "ui-toolkit/Views/YJITableViewCellBackgroundColor.h"
#include "ui-toolkit/YJILocalizedString.h"

VORN_DEFINE_CLASS(YJIDocumentConflictResolutionTableViewCell, UITableViewCell)

namespace {

constexpr YJITableViewCellBackgroundColors ConflictCellColors{
    {0, 0, 1, 1},
    {0.6, 0.12, 1, 1},
    {0.6, 0.18, 1, 1},
};
// The centre of the selection dot, from the cell's left.
constexpr CGFloat SelectionDotCentre = 35;

}  // namespace

YJIDocumentConflictResolutionTableViewCell::YJIDocumentConflictResolutionTableViewCell(UITableViewCellStyle style,
                                                                                       NSString* reuseIdentifier)
    : UITableViewCell(style, reuseIdentifier) {
    // With the platform's own selection drawing off, the dot and the background colour are what
    // show the state.
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    _hostNameLabel->setFont(UIFont::boldSystemFontOfSize(16).get());
    _modificationDateLabel->setFont(UIFont::systemFontOfSize(14).get());
    _modificationDateLabel->setTextColor(UIColor::grayColor().get());
    for (UIView* view : std::initializer_list<UIView*>{_selectionImageView.get(), _previewImageView.get(),
                                                       _hostNameLabel.get(), _modificationDateLabel.get()})
        contentView()->addSubview(view);
    // No selection change has come yet, so the first dot and background are set here;
    // layoutSubviews also needs the dot's image to know its size.
    _updateSelectionImage();
    _updateBackgroundColor();
}

YJIDocumentConflictResolutionTableViewCell::~YJIDocumentConflictResolutionTableViewCell() = default;

void YJIDocumentConflictResolutionTableViewCell::setPreview(YJIDocumentPreview* preview) {
    if (_preview.get() == preview)
        return;
    // The image is not scaled here: the flag leaves that to the next layout, which knows the room
    // there is for it.
    _preview = preview;
    _previewHasChanged = true;
    setNeedsLayout();
}

void YJIDocumentConflictResolutionTableViewCell::setFileVersion(NSFileVersion* version) {
    if (_fileVersion.get() == version)
        return;
    _fileVersion = version;
    // Null is stored but leaves the labels with the texts they had.
    if (!version)
        return;
    _hostNameLabel->setText(NSString::stringWithFormat(YJILocalizedString(NS("Modified on %@")).get(),
                                                       version->localizedNameOfSavingComputer())
                                .get());
    _modificationDateLabel->setText(TQSDocumentStoreFileItem::displayStringForDate(version->modificationDate()).get());
}

void YJIDocumentConflictResolutionTableViewCell::setLandscape(bool landscape) {
    if (_landscape == landscape)
        return;
    // _previewHasChanged stays as it is, so turning the device moves and resizes the image view
    // but does not by itself scale the image again.
    _landscape = landscape;
    setNeedsLayout();
}

void YJIDocumentConflictResolutionTableViewCell::setSelected_animated(bool selected, bool animated) {
    // The base class goes first because both updates read the state that it stores.
    UITableViewCell::setSelected_animated(selected, animated);
    _updateSelectionImage();
    _updateBackgroundColor();
}

void YJIDocumentConflictResolutionTableViewCell::setHighlighted_animated(bool highlighted, bool animated) {
    UITableViewCell::setHighlighted_animated(highlighted, animated);
    // The dot stands for selection alone, so a highlight changes just the background.
    _updateBackgroundColor();
}

void YJIDocumentConflictResolutionTableViewCell::_updateBackgroundColor() {
    // The labels have a background of their own and get the cell's colour too; otherwise they
    // would stand out as boxes on a tinted row.
    Ref<UIColor> colour = YJITableViewCellBackgroundColorForState(ConflictCellColors, this);
    setBackgroundColor(colour.get());
    _hostNameLabel->setBackgroundColor(colour.get());
    _modificationDateLabel->setBackgroundColor(colour.get());
}

void YJIDocumentConflictResolutionTableViewCell::_updateSelectionImage() {
    _selectionImageView->setImage(UIImage::imageNamed(isSelected() ? NS("YJITableViewSelectionDot-Selected.png")
                                                                   : NS("YJITableViewSelectionDot-Normal.png"))
                                      .get());
}

void YJIDocumentConflictResolutionTableViewCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    const CGRect bounds = contentView()->bounds();
    const CGFloat height = bounds.size.height;
    const CGFloat scale = UIScreen::mainScreen()->scale();

    UIImage* dot = _selectionImageView->image();
    const CGSize dotSize = dot ? dot->size() : CGSizeZero;
    // Centred on SelectionDotCentre and set 2 points above the middle of the row. A dot of 20 by
    // 20 in a height of 88 gets x = 35 - 10 = 25 and y = 34 - 2 = 32; rounding down keeps it on
    // whole points.
    const CGRect dotFrame = CGRectMake(std::floor(SelectionDotCentre - dotSize.width / 2),
                                       std::floor((height - dotSize.height) / 2) - 2, dotSize.width, dotSize.height);
    _selectionImageView->setFrame(dotFrame);

    const CGFloat inset = _landscape ? LandscapePreviewInset : PortraitPreviewInset;
    // The preview may fill the space from the dot's right edge to the labels. With that edge at 45
    // the area is 159 - 45 = 114 wide, and in a height of 88 it is 74 high in portrait (88 - 14)
    // and 56 in landscape (88 - 32).
    const CGRect area = CGRectMake(CGRectGetMaxX(dotFrame), inset, LabelsLeft - CGRectGetMaxX(dotFrame), height - 2 * inset);
    const CGSize previewSize = _preview ? _preview->size() : CGSizeZero;
    const CGRect previewFrame = HVFitSizeInRect(area, previewSize);
    if (_previewHasChanged && !CGSizeEqualToSize(_previewImageView->frame().size, previewFrame.size)) {
        CGImage* image = _preview ? _preview->image() : nullptr;
        // The image is scaled to pixels and then wrapped with the same scale, so it shows at its
        // size in points. A frame of 60 by 74 at scale 2 needs 120 by 148 pixels.
        Ref<CGImage> scaled = image ? HVCreateImageScaled(image, previewFrame.size.width * scale,
                                                          previewFrame.size.height * scale, kCGInterpolationHigh)
                                    : nullptr;
        _previewImageView->setImage(scaled ? make<UIImage>(scaled, scale).get() : nullptr);
        _previewHasChanged = false;
    }
    _previewImageView->setFrame(previewFrame);
    CALayer* layer = _previewImageView->layer();
    layer->setShadowColor(UIColor::blackColor()->CGColor());
    layer->setShadowOffset(CGSizeMake(0, 1));
    layer->setShadowRadius(3);
    layer->setShadowOpacity(0.4f);
    layer->setContentsScale(scale);

    const CGFloat labelWidth = CGRectGetMaxX(bounds) - LabelsLeft;
    // Of the fitted sizes only the heights are used; both labels then get the full width up to the
    // cell's right edge.
    _hostNameLabel->sizeToFit();
    _modificationDateLabel->sizeToFit();
    const CGFloat hostHeight = _hostNameLabel->frame().size.height;
    const CGFloat dateHeight = _modificationDateLabel->frame().size.height;
    // The two labels are centred as one block. Heights of 20 and 18 in a row of 88 give a top of
    // (88 - 38) / 2 = 25, and the date follows at 45.
    const CGFloat top = std::ceil((height - hostHeight - dateHeight) / 2);
    _hostNameLabel->setFrame(CGRectMake(LabelsLeft, top, labelWidth, hostHeight));
    _modificationDateLabel->setFrame(CGRectMake(LabelsLeft, top + hostHeight, labelWidth, dateHeight));
}
