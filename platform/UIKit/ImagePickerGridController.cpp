/*
 * Fills one controller from either of two sources, a folder's picture files or a single camera
 * picture, and the constructor used decides which. With a camera picture set, counting, lookup and
 * framing all ignore the paths. Loading the view builds the subviews without frames; the layout
 * pass places them through thumbnailFrame and then sizes the scrolled content. Taps come back
 * through actions sent by name, and the chosen picture goes to the picker.
 */
#include "platform/UIKit/ImagePickerGridController.h"

#include <dirent.h>

#include <algorithm>

#include "platform/Foundation/MessageSend.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIImagePickerController.h"
#include "platform/UIKit/UIImageView.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UINavigationItem.h"
#include "platform/UIKit/UIScreen.h"

VORN_DEFINE_CLASS(ImagePickerGridController, UIViewController)

namespace {

// The buttons made in loadView send these two actions by name, so the names registered here must
// match the strings given there, colon included.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] const bool gridRegistered =
    registerMethod<&ImagePickerGridController::thumbnailTapped>(ImagePickerGridController::classObject(),
                                                                "thumbnailTapped:") &&
    registerMethod<&ImagePickerGridController::useCameraPicture>(ImagePickerGridController::classObject(),
                                                                 "useCameraPicture:");
VORN_LOAD_TIME_REGISTRATION_END

bool isPictureName(const std::string& name) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // Extensions are compared in lower case, so "A.JPG" counts. The name must be longer than the
    // extension, and a leading dot rules it out: ".png" and ".a.png" are both refused.
    for (const char* extension : {".png", ".jpg", ".jpeg"}) {
        const std::string ending = extension;
        if (lower.size() > ending.size() && lower.compare(lower.size() - ending.size(), ending.size(), ending) == 0)
            return name[0] != '.';
    }
    return false;
}

}  // namespace

// The picker is held as a plain pointer that this controller does not keep alive, so it must
// outlast the controller. A folder that cannot be opened leaves the list empty, which loadView
// treats like a folder without pictures.
ImagePickerGridController::ImagePickerGridController(UIImagePickerController* picker, NSString* folder)
    : _picker(picker), _folder(folder) {
    const std::string path = folder->UTF8String();
    if (DIR* directory = ::opendir(path.c_str())) {
        while (dirent* entry = ::readdir(directory))
            if (isPictureName(entry->d_name))
                _paths.push_back(path + "/" + entry->d_name);
        ::closedir(directory);
    }
    // readdir promises no order, so sorting keeps the indexes stable for the same files. Names
    // compare character by character: "10.png" comes before "2.png".
    std::sort(_paths.begin(), _paths.end());
}

ImagePickerGridController::ImagePickerGridController(UIImagePickerController* picker, UIImage* cameraImage)
    : _picker(picker), _cameraImage(cameraImage) {}

NSUInteger ImagePickerGridController::numberOfPictures() const {
    return _cameraImage ? 1 : NSUIntegerFromSize(_paths.size());
}

// The camera picture answers for any index. For a folder, an index past the end gives null, and
// the file is asked for anew on each call because only paths are kept.
Ref<UIImage> ImagePickerGridController::pictureAt(NSUInteger index) const {
    if (_cameraImage)
        return _cameraImage;
    return index < _paths.size() ? UIImage::imageWithContentsOfFile(NSString::stringWithUTF8String(_paths[index]).get())
                                 : nullptr;
}

void ImagePickerGridController::loadView() {
    _grid = make<UIScrollView>(UIScreen::mainScreen()->applicationFrame());
    _grid->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    _grid->setBackgroundColor(UIColor::whiteColor().get());
    setView(_grid.get());
    if (_cameraImage) {
        auto picture = make<UIImageView>(_cameraImage.get());
        picture->setContentMode(UIViewContentModeScaleAspectFit);
        picture->setBackgroundColor(UIColor::blackColor().get());
        _thumbnails.push_back(picture);
        _grid->addSubview(picture.get());
        navigationItem()->setRightBarButtonItem(UIBarButtonItem::itemWithTitle_style_target_action(
                                                    NS("Use"), UIBarButtonItemStyleDone, this, "useCameraPicture:")
                                                    .get());
    } else if (_paths.empty()) {
        // The frame stays empty until viewWillLayoutSubviews gives the label its place. A label
        // also marks this case for the layout, since it is made only here.
        _emptyLabel = make<UILabel>(CGRectZero);
        _emptyLabel->setNumberOfLines(0);
        _emptyLabel->setTextAlignment(NSTextAlignmentCenter);
        _emptyLabel->setTextColor(UIColor::grayColor().get());
        _emptyLabel->setFont(UIFont::systemFontOfSize(17).get());
        _emptyLabel->setText(
            NSString::stringWithFormat(NS("No Photos\n\nPNG and JPEG pictures put in\n%@\nshow here."), _folder.get()).get());
        _grid->addSubview(_emptyLabel.get());
    } else {
        for (NSUInteger i = 0; i < _paths.size(); ++i) {
            auto thumbnail = UIButton::buttonWithType(UIButtonTypeCustom);
            thumbnail->setImage_forState(pictureAt(i).get(), UIControlStateNormal);
            thumbnail->imageView()->setContentMode(UIViewContentModeScaleAspectFill);
            thumbnail->setClipsToBounds(true);
            // The tag is the index into the sorted paths, and thumbnailTapped finds the picture by
            // it. The paths must therefore keep their order once the buttons exist.
            thumbnail->setTag(static_cast<NSInteger>(i));
            thumbnail->addTarget_action_forControlEvents(this, "thumbnailTapped:", UIControlEventTouchUpInside);
            _thumbnails.push_back(thumbnail);
            _grid->addSubview(thumbnail.get());
        }
    }
    // Cancel goes straight to the picker rather than to this controller.
    navigationItem()->setLeftBarButtonItem(
        UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemCancel, _picker, "cancel:").get());
}

CGRect ImagePickerGridController::thumbnailFrame(NSUInteger index) const {
    // Before the view is loaded the screen's application frame stands in for the grid, so frames
    // can be asked for early.
    const CGRect bounds = _grid ? _grid->bounds() : UIScreen::mainScreen()->applicationFrame();
    if (_cameraImage)
        return CGRectMake(0, 0, bounds.size.width, bounds.size.height);
    // Each column takes a thumbnail and one gap, with one more gap at the edge. A width of 320
    // gives (320 - 4) / 79 = 4 columns and a margin of (320 - 316 + 4) / 2 = 4. At least one
    // column is kept, which also avoids dividing by zero below.
    const NSUInteger columns =
        std::max<NSUInteger>(1, static_cast<NSUInteger>((bounds.size.width - Gap) / (ThumbnailSide + Gap)));
    // The grid is centred: what the columns leave goes to the two sides alike.
    const CGFloat margin = (bounds.size.width - columns * (ThumbnailSide + Gap) + Gap) / 2;
    // With those 4 columns, index 5 falls in column 1 of row 1, so both x and y are 4 + 79 = 83.
    return CGRectMake(margin + (index % columns) * (ThumbnailSide + Gap), Gap + (index / columns) * (ThumbnailSide + Gap),
                      ThumbnailSide, ThumbnailSide);
}

void ImagePickerGridController::viewWillLayoutSubviews() {
    if (_emptyLabel) {
        const CGRect bounds = _grid->bounds();
        // A scroll view's bounds origin is its scroll offset, so adding it keeps the label in
        // place on the screen. The sizes stop at zero in a very small view.
        _emptyLabel->setFrame(CGRectMake(bounds.origin.x + 20, bounds.origin.y + 40, std::max<CGFloat>(0, bounds.size.width - 40),
                                         std::max<CGFloat>(0, bounds.size.height - 80)));
    }
    for (NSUInteger i = 0; i < _thumbnails.size(); ++i)
        _thumbnails[i]->setFrame(thumbnailFrame(i));
    if (!_thumbnails.empty()) {
        // The last thumbnail lies in the lowest row, so its bottom edge plus a gap is the content
        // height. Nine thumbnails in 4 columns end at 162 + 75 = 237, which gives 241.
        const CGRect last = thumbnailFrame(NSUIntegerFromSize(_thumbnails.size()) - 1);
        _grid->setContentSize(CGSizeMake(_grid->bounds().size.width, CGRectGetMaxY(last) + Gap));
    }
}

void ImagePickerGridController::thumbnailTapped(NSObject* sender) {
    auto* thumbnail = cast<UIView>(sender);
    // A sender that is not a view, or an index without a picture, picks nothing.
    if (Ref<UIImage> picture = thumbnail ? pictureAt(static_cast<NSUInteger>(thumbnail->tag())) : nullptr)
        _picker->didPickImage(picture.get());
}

void ImagePickerGridController::useCameraPicture(NSObject*) {
    _picker->didPickImage(_cameraImage.get());
}
