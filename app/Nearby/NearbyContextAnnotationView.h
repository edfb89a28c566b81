#pragma once
// The bubble pin of a near context on the map: a speech bubble drawn from four pieces of artwork
// (left cap, stretched body, a pointer in the middle, right cap) holding the context's name and
// the count text under it, standing above a dot at the context's place, with the alert-trigger
// image behind the dot while the pin is selected. The bubble is between 100 and 200 points wide
// for its name, and a long name is cut with an ellipsis; the count text is what the pin is there
// to tell, so the bubble widens for it up to 320 points. While the map shows the context's
// popover the bubble's body is hidden.
#include "platform/MapKit/MKAnnotationView.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIImageView.h"

class NearbyContextAnnotationView : public MKAnnotationView {
    VORN_DECLARE_CLASS(NearbyContextAnnotationView)
public:
    static constexpr CGFloat MinimumWidth = 100;
    static constexpr CGFloat MaximumWidth = 200;
    static constexpr CGFloat MaximumCountsWidth = 320;
    static constexpr CGFloat BubbleHeight = 57;
    static constexpr CGFloat TextInset = 4;

    NearbyContextAnnotationView() : NearbyContextAnnotationView(nullptr, nullptr) {}
    NearbyContextAnnotationView(NSObject* annotation, NSString* reuseIdentifier);

    // The artwork and fonts, made once.
    struct Artwork {
        Ref<UIFont> titleFont;
        Ref<UIFont> subtitleFont;
        Ref<UIImage> left;
        Ref<UIImage> body;
        Ref<UIImage> callout;
        Ref<UIImage> right;
        // The caps' widths and 8 points of air.
        CGFloat capAllowance = 0;
        CGFloat textWidthLimit = 0;
        CGFloat countsWidthLimit = 0;
    };
    static const Artwork& artwork();

    void setAnnotation(NSObject* annotation) override;
    UIImage* annotationImage() const { return _annotationImageView->image(); }
    void setAnnotationImage(UIImage* image);
    UIImage* annotationBackgroundImage() const { return _annotationBackgroundImageView->image(); }
    void setAnnotationBackgroundImage(UIImage* image);
    bool isBodyHidden() const { return _bodyHidden; }
    void setBodyHidden(bool hidden);
    CGSize titleSize() const { return _titleSize; }
    void setTitleSize(CGSize size) { _titleSize = size; }
    CGSize numberContainedSize() const { return _numberContainedSize; }
    void setNumberContainedSize(CGSize size) { _numberContainedSize = size; }

    CGSize sizeThatFits(CGSize size) override;
    void layoutSubviews() override;
    void drawRect(CGRect rect) override;

private:
    // Reads the annotation's texts, measures those that changed and sizes the view to them;
    // answers whether they changed. The texts are kept for drawing: a near context's subtitle
    // counts actions, which is worth doing once.
    bool remeasure();
    void measureTexts();
    CGSize measuredSize();

    Ref<NSString> _title;
    Ref<NSString> _subtitle;
    CGSize _titleSize{};
    CGSize _numberContainedSize{};
    Ref<UIImageView> _annotationImageView = make<UIImageView>();
    Ref<UIImageView> _annotationBackgroundImageView = make<UIImageView>();
    bool _bodyHidden = false;
};
