#pragma once
// The fonts and images of task rows, loaded on first use and shared by every row for the life of
// the program. A missing image stays null and measures as zero size.
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIImage.h"

struct ActionRowResources {
    Ref<UIFont> titleFont;
    // A project's own row, and an action group where the list styles them.
    Ref<UIFont> boldTitleFont;
    Ref<UIFont> containerFont;
    Ref<UIFont> dateFont;
    Ref<UIFont> noteFont;
    Ref<UIImage> note;
    Ref<UIImage> noteSelected;
    Ref<UIImage> attachment;
    Ref<UIImage> attachmentSelected;
    // Stretchable, with a left cap of 50 points and no top cap.
    Ref<UIImage> rowBackground;
    Ref<UIImage> subtaskBackground;
    Ref<UIImage> selectedBackground;
    Ref<UIImage> flag;
    Ref<UIImage> inheritedFlag;
    Ref<UIImage> unchecked;
    Ref<UIImage> checking;
    Ref<UIImage> checked;

    static const ActionRowResources& shared();
};

// The size of an image that may be missing.
inline CGSize sizeOfImage(UIImage* image) { return image ? image->size() : CGSizeZero; }
