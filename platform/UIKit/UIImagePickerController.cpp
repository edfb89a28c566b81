/*
 * Runs the picking of a picture as a navigation controller whose one screen is a grid for the
 * current source. Choosing a source checks that it is available, then replaces the screen; the
 * grid is given the picker and either a folder path or the camera's picture. A pick or a cancel
 * comes back through didPickImage or cancel, which pass it to the delegate if there is one. The
 * camera's picture is shared by all pickers, and without it the camera counts as unavailable.
 */
#include "platform/UIKit/UIImagePickerController.h"

#include "platform/Foundation/ApplicationContainer.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSException.h"
#include "platform/UIKit/ImagePickerGridController.h"

VORN_DEFINE_CLASS(UIImagePickerController, UINavigationController)

namespace {

// Only the initializer's effect matters: it ties cancel to the name "cancel:" on the class while
// the program loads, so the variable itself is never read.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] const bool pickerRegistered =
    registerMethod<&UIImagePickerController::cancel>(UIImagePickerController::classObject(), "cancel:");
VORN_LOAD_TIME_REGISTRATION_END

Ref<UIImage>& cameraImage() {
    static Ref<UIImage> image;
    return image;
}

}  // namespace

UIImagePickerController::UIImagePickerController() {
    showSource();
}

bool UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType sourceType) {
    switch (sourceType) {
    case UIImagePickerControllerSourceTypePhotoLibrary:
    case UIImagePickerControllerSourceTypeSavedPhotosAlbum: return true;
    case UIImagePickerControllerSourceTypeCamera: return cameraImage() != nullptr;
    }
    return false;
}

void UIImagePickerController::setCameraFixtureImage(UIImage* image) {
    // A picker already showing the camera keeps its screen; the new picture is read when
    // showSource next runs.
    cameraImage() = image;
}

Ref<NSString> UIImagePickerController::folderForSourceType(UIImagePickerControllerSourceType sourceType) {
    if (sourceType == UIImagePickerControllerSourceTypeCamera)
        return nullptr;
    return NSString::stringWithFormat(NS("%@/Media/%s"), ApplicationContainerPath().get(),
                                      sourceType == UIImagePickerControllerSourceTypePhotoLibrary ? "Photo Library"
                                                                                                  : "Saved Photos");
}

void UIImagePickerController::setSourceType(UIImagePickerControllerSourceType sourceType) {
    // The check comes before the assignment, so a refused source leaves the picker with its old
    // source and screen.
    if (!isSourceTypeAvailable(sourceType))
        NSException::raise_format(NSInvalidArgumentException, NS("Source type %d not available"),
                                  static_cast<int>(sourceType));
    _sourceType = sourceType;
    showSource();
}

void UIImagePickerController::showSource() {
    Ref<ImagePickerGridController> screen =
        _sourceType == UIImagePickerControllerSourceTypeCamera
            ? make<ImagePickerGridController>(this, cameraImage().get())
            : make<ImagePickerGridController>(this, folderForSourceType(_sourceType).get());
    screen->setTitle(_sourceType == UIImagePickerControllerSourceTypeCamera       ? NS("Camera")
                     : _sourceType == UIImagePickerControllerSourceTypePhotoLibrary ? NS("Photos")
                                                                                    : NS("Saved Photos"));
    // The whole stack is replaced, not pushed onto, so no screen of the earlier source stays
    // behind to go back to.
    setViewControllers(NSArray::arrayWithObject(screen.get()).get());
}

void UIImagePickerController::didPickImage(UIImage* image) {
    auto info = NSMutableDictionary::dictionary();
    info->setObject_forKey(NS("public.image"), UIImagePickerControllerMediaType);
    info->setObject_forKey(image, UIImagePickerControllerOriginalImage);
    if (_allowsEditing) {
        CGImageRef picture = image->CGImage();
        const size_t width = CGImageGetWidth(picture), height = CGImageGetHeight(picture);
        // A 640 by 480 picture gives side 480, cut from x 80 and y 0. The cut is made in stored
        // pixels, so the result takes over the original's scale and orientation to show at the
        // same size per pixel and the same way up.
        const size_t side = std::min(width, height);
        Ref<CGImage> square = CGImageCreateWithImageInRect(
            picture, CGRectMake(CGFloat((width - side) / 2), CGFloat((height - side) / 2), CGFloat(side), CGFloat(side)));
        info->setObject_forKey(
            UIImage::imageWithCGImage_scale_orientation(square.get(), image->scale(), image->imageOrientation()).get(),
            UIImagePickerControllerEditedImage);
    }
    // The delegate may dismiss and release the picker inside the call; this reference keeps it
    // alive until the call returns.
    Ref<UIImagePickerController> hold = this;
    if (_imagePickerDelegate)
        _imagePickerDelegate->imagePickerController_didFinishPickingMediaWithInfo(this, info.get());
}

void UIImagePickerController::cancel(NSObject*) {
    Ref<UIImagePickerController> hold = this;
    if (_imagePickerDelegate)
        _imagePickerDelegate->imagePickerControllerDidCancel(this);
}
