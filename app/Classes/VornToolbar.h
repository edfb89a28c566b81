#pragma once
// The toolbar of the content area and of the screens' own toolbars: it draws one image stretched
// over its bounds in place of the platform's bar (nothing without an image). Setting the image
// does not redraw by itself; the owner asks for display when it needs the new picture at once.
#include <mutex>

#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UIToolbar.h"

class VornToolbar : public UIToolbar {
    VORN_DECLARE_CLASS(VornToolbar)
public:
    using UIToolbar::UIToolbar;

    // May be read and set from any thread.
    Ref<UIImage> backgroundImage() const;
    void setBackgroundImage(UIImage* image);

    void drawRect(CGRect rect) override;

private:
    mutable std::mutex _backgroundImageMutex;
    Ref<UIImage> _backgroundImage;
};
