#pragma once
// One version in the list of conflicting versions: a selection dot at the left, the version's
// preview with a shadow, and the name of the computer that saved it above its date. The cell
// draws its own selection (the dot and a tinted background) instead of the platform's highlight.
// Its preview is made for the orientation the row was made in; a rotation only lays it out again
// with the other orientation's inset.
#include "platform/Foundation/NSFileVersion.h"
#include "platform/UIKit/UIImageView.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UITableViewCell.h"
#include "ui-library/iPad/YJIDocumentPreview.h"

class YJIDocumentConflictResolutionTableViewCell : public UITableViewCell {
    VORN_DECLARE_CLASS(YJIDocumentConflictResolutionTableViewCell)
public:
    // Where the preview area ends and the labels begin, and the preview's top and bottom inset.
    static constexpr CGFloat LabelsLeft = 159;
    static constexpr CGFloat PortraitPreviewInset = 7;
    static constexpr CGFloat LandscapePreviewInset = 16;

    YJIDocumentConflictResolutionTableViewCell(UITableViewCellStyle style, NSString* reuseIdentifier);
    ~YJIDocumentConflictResolutionTableViewCell() override;

    YJIDocumentPreview* preview() const { return _preview.get(); }
    void setPreview(YJIDocumentPreview* preview);
    NSFileVersion* fileVersion() const { return _fileVersion.get(); }
    void setFileVersion(NSFileVersion* version);
    bool landscape() const { return _landscape; }
    void setLandscape(bool landscape);

    UIImageView* selectionImageView() const { return _selectionImageView.get(); }
    UIImageView* previewImageView() const { return _previewImageView.get(); }
    UILabel* hostNameLabel() const { return _hostNameLabel.get(); }
    UILabel* modificationDateLabel() const { return _modificationDateLabel.get(); }

    void setSelected_animated(bool selected, bool animated) override;
    void setHighlighted_animated(bool highlighted, bool animated) override;
    void layoutSubviews() override;

private:
    void _updateBackgroundColor();
    void _updateSelectionImage();

    Ref<UIImageView> _selectionImageView = make<UIImageView>();
    Ref<UIImageView> _previewImageView = make<UIImageView>();
    Ref<UILabel> _hostNameLabel = make<UILabel>(CGRectZero);
    Ref<UILabel> _modificationDateLabel = make<UILabel>(CGRectZero);
    bool _previewHasChanged = false;
    Ref<YJIDocumentPreview> _preview;
    Ref<NSFileVersion> _fileVersion;
    bool _landscape = false;
};
