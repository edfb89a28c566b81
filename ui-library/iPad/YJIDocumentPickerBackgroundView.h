#pragma once
// The hardboard backdrop behind the document library and behind an open document: one of four
// pictures, by the view's proportions (wider than high, or not) and by whether a document is being
// edited. Changing the editing state cross-fades the pictures unless the current transaction has
// its actions switched off. The view sets its layer's contents itself, anchored to the bottom edge.
#include "platform/UIKit/UIView.h"

inline constexpr NSString* YJIDocumentPickerBackgroundViewEditingAnimationKey =
    NS("YJIDocumentPickerBackgroundView.editing");

class YJIDocumentPickerBackgroundView : public UIView {
    VORN_DECLARE_CLASS(YJIDocumentPickerBackgroundView)
public:
    YJIDocumentPickerBackgroundView() : YJIDocumentPickerBackgroundView(CGRectZero) {}
    explicit YJIDocumentPickerBackgroundView(CGRect frame);
    ~YJIDocumentPickerBackgroundView() override;

    bool isEditing() const { return _editing; }
    void setEditing(bool editing);

    // The picture's name for a size and editing state.
    static NSString* imageNameForSize_editing(CGSize size, bool editing);
    bool displayLayer(CALayer* layer) override;

private:
    bool _editing = false;
};
