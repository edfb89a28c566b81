#pragma once
// Lets the person pick a picture: from the photo library or the saved-photos album, folders of
// pictures in the application's container ("Media/Photo Library", "Media/Saved Photos") shown
// as a grid of thumbnails, or from the camera, which is there only when a fixture picture stands
// for it. A pick hands the delegate the original picture and, when editing is allowed, the
// edited one (the largest centred square); Cancel tells the delegate. The delegate dismisses.
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UINavigationController.h"

enum UIImagePickerControllerSourceType : NSInteger {
    UIImagePickerControllerSourceTypePhotoLibrary = 0,
    UIImagePickerControllerSourceTypeCamera = 1,
    UIImagePickerControllerSourceTypeSavedPhotosAlbum = 2,
};

inline constexpr NSString* UIImagePickerControllerMediaType = NS("UIImagePickerControllerMediaType");
inline constexpr NSString* UIImagePickerControllerOriginalImage = NS("UIImagePickerControllerOriginalImage");
inline constexpr NSString* UIImagePickerControllerEditedImage = NS("UIImagePickerControllerEditedImage");

class UIImagePickerController;

// Every operation is optional.
class UIImagePickerControllerDelegate {
public:
    virtual ~UIImagePickerControllerDelegate() = default;
    virtual void imagePickerController_didFinishPickingMediaWithInfo(UIImagePickerController*, NSDictionary*) {}
    virtual void imagePickerControllerDidCancel(UIImagePickerController*) {}
};

class UIImagePickerController : public UINavigationController {
    VORN_DECLARE_CLASS(UIImagePickerController)
public:
    UIImagePickerController();

    static bool isSourceTypeAvailable(UIImagePickerControllerSourceType sourceType);
    // The picture the camera takes; null (the default) leaves the device without a camera.
    static void setCameraFixtureImage(UIImage* image);
    // The folder of the library or the album (null for the camera).
    static Ref<NSString> folderForSourceType(UIImagePickerControllerSourceType sourceType);

    UIImagePickerControllerSourceType sourceType() const { return _sourceType; }
    // Raises NSInvalidArgumentException for a source that is not available.
    void setSourceType(UIImagePickerControllerSourceType sourceType);
    bool allowsEditing() const { return _allowsEditing; }
    void setAllowsEditing(bool allows) { _allowsEditing = allows; }
    UIImagePickerControllerDelegate* imagePickerDelegate() const { return _imagePickerDelegate; }
    void setImagePickerDelegate(UIImagePickerControllerDelegate* delegate) { _imagePickerDelegate = delegate; }

    // For the picker's screens.
    void didPickImage(UIImage* image);
    void cancel(NSObject* sender);

private:
    void showSource();

    UIImagePickerControllerSourceType _sourceType = UIImagePickerControllerSourceTypePhotoLibrary;
    bool _allowsEditing = false;
    UIImagePickerControllerDelegate* _imagePickerDelegate = nullptr;
};
