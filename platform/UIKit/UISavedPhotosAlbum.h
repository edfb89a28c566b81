#pragma once
// Saving a picture into the saved-photos album, the folder of the application's container that
// the image picker shows under that name (UIImagePickerController::folderForSourceType). Each
// picture becomes a PNG file of its own, written whole under a name no earlier picture has.
#include <functional>

#include "platform/Foundation/NSError.h"
#include "platform/UIKit/UIImage.h"

// Writes on a background queue; the completion runs on the main queue with the error of a
// picture that could not be saved, or null.
void UIImageWriteToSavedPhotosAlbum(UIImage* image, std::function<void(NSError* error)> completion);
