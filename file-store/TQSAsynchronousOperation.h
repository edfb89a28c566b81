#pragma once
// A read or write that a file manager hands out unstarted: the caller starts it, may stop it, and
// hears of its progress and end through its target. Local and WebDAV operations derive from it.
#include "foundation/Base/TQObject.h"
#include "platform/Foundation/NSURL.h"

class TQSAsynchronousOperation : public TQObject {
    VORN_DECLARE_CLASS(TQSAsynchronousOperation)
public:
    virtual void startOperation() = 0;
    virtual void stopOperation() = 0;
    virtual NSURL* url() const = 0;
    virtual int64_t processedLength() const = 0;
    virtual int64_t expectedLength() const = 0;
};
