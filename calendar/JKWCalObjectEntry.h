#pragma once
// The reader of one component: from its BEGIN line up to and including the first END line
// after it, whatever that END closes. A component nested inside therefore ends the entry.
#include "calendar/JKWCalObject.h"

class JKWCalObjectEntry : public JKWCalObject {
    VORN_DECLARE_CLASS(JKWCalObjectEntry)
public:
    // initWithData:startPtr:, the start being a byte offset into the data.
    JKWCalObjectEntry(NSData* data, size_t startPtr);

    void reset() override;
    bool isAtEnd() const override { return _hitEnd; }
    // Delivers the END line itself, then answers false.
    bool nextLine() override;
    // The bytes from the BEGIN line through the END line and its line break; reads on to the
    // END line first when it has not been reached yet.
    Ref<NSData> icsData() override;

private:
    size_t _startPtr;
    bool _hitEnd = false;
};
