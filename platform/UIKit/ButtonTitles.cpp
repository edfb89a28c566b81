#include "platform/UIKit/ButtonTitles.h"

#include "platform/Foundation/NSException.h"

namespace vorn_uikit {

NSInteger ButtonTitles::add(NSString* title) {
    _titles.push_back(title ? Ref<NSString>(title) : Ref<NSString>(NS("")));
    return count() - 1;
}

NSString* ButtonTitles::at(NSInteger index, const char* operation) const {
    if (index < 0 || index >= count())
        NSException::raise_format(NSRangeException, NS("%s: button %d beyond the %d buttons"), operation, index, count());
    return _titles[size_t(index)].get();
}

NSInteger ButtonTitles::firstOther(NSInteger cancel, NSInteger destructive) const {
    for (NSInteger index = 0; index < count(); ++index)
        if (index != cancel && index != destructive)
            return index;
    return -1;
}

}  // namespace vorn_uikit
