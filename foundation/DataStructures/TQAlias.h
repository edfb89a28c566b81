#pragma once
// An immutable holder of opaque alias bytes, kept exactly as they came and never interpreted.
#include "platform/Foundation/NSData.h"

class TQAlias : public NSObject {
    VORN_DECLARE_CLASS(TQAlias)
public:
    TQAlias() = default;
    // Keeps a copy of the bytes.
    explicit TQAlias(NSData* data);

    NSData* data() const { return _aliasData; }

private:
    Ref<NSData> _aliasData;
};
