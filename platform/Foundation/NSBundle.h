#pragma once
// A folder of code and resources. The system is one program with every class linked in, so
// the main bundle (the folder of the running executable) holds the code of every class.
#include "platform/Foundation/NSString.h"

class Class;

class NSBundle : public NSObject {
    VORN_DECLARE_CLASS(NSBundle)
public:
    explicit NSBundle(NSString* path);

    static NSBundle* mainBundle();
    static NSBundle* bundleForClass(Class* cls);

    NSString* bundlePath() const { return _path; }

    // The translation of the key in the bundle's strings table "<table>.strings" (UTF-8 text of
    // "key" = "value"; pairs; "Localizable" when no table is named); without one, the value when
    // it is not empty, else the key.
    Ref<NSString> localizedStringForKey_value_table(NSString* key, NSString* value, NSString* table);

    Ref<NSString> description() override;

private:
    Ref<NSString> _path;
};
