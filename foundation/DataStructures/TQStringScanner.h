#pragma once
// A scanner over one string, loaded whole as a single buffer starting at position 0; it cannot
// move outside that buffer.
#include "foundation/DataStructures/TQCharacterScanner.h"

class TQStringScanner : public TQCharacterScanner {
    VORN_DECLARE_CLASS(TQStringScanner)
public:
    TQStringScanner() = default;
    explicit TQStringScanner(NSString* string);

    NSString* targetString() const { return _targetString; }

private:
    Ref<NSString> _targetString;
};
