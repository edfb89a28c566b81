#pragma once
// A document's preview (the last of its previews) framed with a drop shadow, with the selection
// border, a status badge at its top-right corner and a transfer progress bar. A group's view
// keeps the previews of all the group's documents, without drawing them.
#include "platform/UIKit/UIImageView.h"
#include "platform/UIKit/UIProgressView.h"
#include "platform/UIKit/UIView.h"
#include "ui-library/iPad/YJIDocumentPreview.h"
#include "ui-library/iPad/YJIDocumentPreviewImageLayer.h"

class YJIDocumentPreviewView : public UIView {
    VORN_DECLARE_CLASS(YJIDocumentPreviewView)
public:
    explicit YJIDocumentPreviewView(CGRect frame = CGRectZero);
    ~YJIDocumentPreviewView() override;

    NSArray* previews() const { return _previews.get(); }
    // A document view shows only the latest; a group view keeps all.
    void addPreview(YJIDocumentPreview* preview);
    void discardPreviews();

    bool landscape() const { return _landscape; }
    void setLandscape(bool landscape);
    bool group() const { return _group; }
    void setGroup(bool group);
    bool needsAntialiasingBorder() const { return _needsAntialiasingBorder; }
    void setNeedsAntialiasingBorder(bool needsAntialiasingBorder);
    bool selected() const { return _selected; }
    void setSelected(bool selected);
    bool draggingSource() const { return _draggingSource; }
    void setDraggingSource(bool draggingSource);
    bool highlighted() const { return _highlighted; }
    void setHighlighted(bool highlighted);
    bool downloadRequested() const { return _downloadRequested; }
    void setDownloadRequested(bool downloadRequested);
    bool downloading() const { return _downloading; }
    void setDownloading(bool downloading);
    double animationDuration() const { return _animationDuration; }
    void setAnimationDuration(double duration) { _animationDuration = duration; }
    NSInteger animationCurve() const { return _animationCurve; }
    void setAnimationCurve(NSInteger curve) { _animationCurve = curve; }

    // The frame the view should take inside the given one, centred on its preview.
    CGRect previewRectInFrame(CGRect frame);
    // The same with the preview fitted into the frame when it is too large.
    CGRect fitPreviewRectInFrame(CGRect frame);
    // The bounds less the room for the border or shadow.
    CGRect imageBounds();

    UIImage* statusImage() const { return _statusImageView ? _statusImageView->image() : nullptr; }
    void setStatusImage(UIImage* image);
    bool showsProgress() const { return _transferProgressView != nullptr; }
    void setShowsProgress(bool showsProgress);
    float progress() const { return _transferProgressView ? _transferProgressView->progress() : 0; }
    void setProgress(float progress);

    // An image of the view for drags and transitions.
    Ref<UIImage> snapshotImage();

    YJIDocumentPreviewImageLayer* imageLayer() const { return _imageLayer.get(); }
    CALayer* selectionLayer() const { return _selectionLayer.get(); }
    UIImageView* statusImageView() const { return _statusImageView.get(); }
    UIProgressView* transferProgressView() const { return _transferProgressView.get(); }

    void layoutSubviews() override;

private:
    UIEdgeInsets _edgeInsets() const;
    YJIDocumentPreview* lastPreview() const;
    // The last preview's size in points when it is a real one, else the largest preview size.
    CGSize previewSize() const;
    void applyRasterization();
    void addOverlaySubview(UIView* view);
    void setNeedsLayoutHereAndAbove();

    Ref<NSMutableArray> _previews;
    bool _landscape = false;
    bool _group = false;
    bool _needsAntialiasingBorder = false;
    bool _selected = false;
    bool _draggingSource = false;
    bool _highlighted = false;
    bool _downloadRequested = false;
    bool _downloading = false;
    double _animationDuration = 0;
    NSInteger _animationCurve = 0;
    Ref<CALayer> _selectionLayer;
    Ref<YJIDocumentPreviewImageLayer> _imageLayer;
    Ref<UIImageView> _statusImageView;
    Ref<UIProgressView> _transferProgressView;
};
