#include "platform/Foundation/NSBundle.h"

#include <filesystem>
#include <system_error>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/OpenStepPropertyList.h"

VORN_DEFINE_CLASS(NSBundle, NSObject)

NSBundle::NSBundle(NSString* path) : _path(path) {}

NSBundle* NSBundle::mainBundle() {
    static NSBundle* const bundle = [] {
        std::error_code error;
        std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
        std::string folder = error ? std::filesystem::current_path(error).string() : executable.parent_path().string();
        return make<NSBundle>(NSString::stringWithUTF8String(folder)).leakRef();
    }();
    return bundle;
}

NSBundle* NSBundle::bundleForClass(Class*) { return mainBundle(); }

Ref<NSString> NSBundle::localizedStringForKey_value_table(NSString* key, NSString* value, NSString* table) {
    NSString* name = table && table->length() > 0 ? table : NS("Localizable");
    Ref<NSData> data = NSData::dataWithContentsOfFile(NSString::stringWithFormat(NS("%@/%@.strings"), _path, name));
    if (data && key) {
        std::string_view bytes(reinterpret_cast<const char*>(data->bytes()), data->length());
        if (bytes.starts_with("\xEF\xBB\xBF"))
            bytes.remove_prefix(3);
        if (Ref<NSString> text = NSString::stringWithUTF8String(bytes)) {
            try {
                id strings = propertyListFromOpenStepText(text);
                if (auto* dictionary = cast<NSDictionary>(strings))
                    if (auto* translation = cast<NSString>(dictionary->objectForKey(key)))
                        return translation;
            } catch (const NSException& exception) {
                NSLog(NS("Unable to read strings table %@ of %@: %@"), name, _path, exception.reason());
            }
        }
    }
    if (value && value->length() > 0)
        return value;
    return key;
}

Ref<NSString> NSBundle::description() {
    return NSString::stringWithFormat(NS("NSBundle <%@> (loaded)"), _path);
}
