#pragma once
// The picker's screen of one source: the pictures of a folder as a grid of square thumbnails in
// a scroll view, or the camera's picture filling the screen with a button to use it. A tap on
// a thumbnail, or the button, hands the picture to the picker. A folder without pictures says so,
// and where pictures are to be put.
#include <string>
#include <vector>

#include "platform/UIKit/UIScrollView.h"
#include "platform/UIKit/UIViewController.h"

class UIImage;
class UILabel;
class UIImagePickerController;

class ImagePickerGridController : public UIViewController {
    VORN_DECLARE_CLASS(ImagePickerGridController)
public:
    static constexpr CGFloat ThumbnailSide = 75;
    static constexpr CGFloat Gap = 4;

    // The pictures of the folder (PNG and JPEG files, by name).
    ImagePickerGridController(UIImagePickerController* picker, NSString* folder);
    // The camera's one picture.
    ImagePickerGridController(UIImagePickerController* picker, UIImage* cameraImage);

    NSUInteger numberOfPictures() const;
    // What an empty folder's screen says; null while there are pictures.
    UILabel* emptyLabel() const { return _emptyLabel.get(); }
    // The frame of the thumbnail in the controller's view, for tests and the desktop replay.
    CGRect thumbnailFrame(NSUInteger index) const;

    void loadView() override;
    void viewWillLayoutSubviews() override;
    // Actions, sent by name.
    void thumbnailTapped(NSObject* sender);
    void useCameraPicture(NSObject* sender);

private:
    Ref<UIImage> pictureAt(NSUInteger index) const;

    UIImagePickerController* _picker;
    std::vector<std::string> _paths;
    Ref<UIImage> _cameraImage;
    Ref<UIScrollView> _grid;
    std::vector<Ref<UIView>> _thumbnails;
    Ref<NSString> _folder;
    Ref<UILabel> _emptyLabel;
};
