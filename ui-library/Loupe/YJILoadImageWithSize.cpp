/*
 * Overwrites all three fields of the caller's record, so a reused record keeps no size from an
 * earlier image.
 */
#include "ui-library/Loupe/YJILoadImageWithSize.h"

void YJILoadImageWithSize(NSString* name, YJIImageWithSize* record) {
    record->image = UIImage::imageNamed(name);
    const CGSize size = record->image ? record->image->size() : CGSizeZero;
    record->width = static_cast<float>(size.width);
    record->height = static_cast<float>(size.height);
}
