#pragma once
// A busy period from a free-busy reply: start, end, and whether it is only tentative.
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSDate.h"

class JKWFreeBusy : public NSObject {
    VORN_DECLARE_CLASS(JKWFreeBusy)
public:
    [[nodiscard]] static Ref<JKWFreeBusy> initWithStart_andEnd_isTentative(NSDate* start, NSDate* end,
                                                                          bool tentative);
    // The FREEBUSY periods of iCalendar text, in the order of the text. Every type but
    // BUSY-TENTATIVE counts as plainly busy; a period that cannot be read is left out.
    [[nodiscard]] static Ref<NSArray> freeBusyInfoFromICSData(NSData* data);

    NSDate* start() const { return _start; }
    NSDate* end() const { return _end; }
    bool tentative() const { return _tentative; }
    Ref<NSString> description() override;

private:
    Ref<NSDate> _start;
    Ref<NSDate> _end;
    bool _tentative = false;
};
