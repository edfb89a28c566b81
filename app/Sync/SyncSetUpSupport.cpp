/*
 * Makes a blank image by opening a bitmap context that is not opaque and capturing it undrawn.
 */
#include "app/Sync/SyncSetUpSupport.h"

#include "platform/UIKit/UIGraphics.h"

UIImage* SyncSetUpClearCheckImage() {
    static UIImage* const image = [] {
        Ref<UIImage> check = UIImage::imageNamed(NS("BlueCheck.png"));
        const CGSize size = check ? check->size() : CGSizeMake(14, 14);
        UIGraphicsBeginImageContextWithOptions(size, false, 0);
        Ref<UIImage> clear = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        // Giving up the reference keeps the image alive for the static pointer.
        return clear.leakRef();
    }();
    return image;
}
