#pragma once
// What one row of a detail slice shows, filled in by the slice for the row's cell.
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UITableViewCell.h"

class YJIDetailInspectorSliceItem : public NSObject {
    VORN_DECLARE_CLASS(YJIDetailInspectorSliceItem)
public:
    NSString* title() const { return _title.get(); }
    void setTitle(NSString* title) { _title = title ? cast<NSString>(title->copy()) : nullptr; }
    NSString* value() const { return _value.get(); }
    void setValue(NSString* value) { _value = value ? cast<NSString>(value->copy()) : nullptr; }
    UIImage* image() const { return _image.get(); }
    void setImage(UIImage* image) { _image = image; }
    bool isEnabled() const { return _enabled; }
    void setEnabled(bool enabled) { _enabled = enabled; }

private:
    Ref<NSString> _title;
    Ref<NSString> _value;
    Ref<UIImage> _image;
    bool _enabled = false;
};

// A detail row's cell remembers whether its row may be chosen.
class YJIDetailInspectorSliceTableViewCell : public UITableViewCell {
    VORN_DECLARE_CLASS(YJIDetailInspectorSliceTableViewCell)
public:
    using UITableViewCell::UITableViewCell;
    bool isEnabled() const { return _enabled; }
    void setEnabled(bool enabled) { _enabled = enabled; }

private:
    bool _enabled = false;
};
