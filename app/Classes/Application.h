#pragma once
// The application object (the bundle's principal class): every URL the application opens goes
// first to the in-app web browser when the delegate keeps it there, then, for "mailto", to the
// in-app mail composer, and only then to the system.
#include "platform/UIKit/UIApplication.h"

class Application : public UIApplication {
    VORN_DECLARE_CLASS(Application)
public:
    bool openURL(NSURL* url) override;
};
