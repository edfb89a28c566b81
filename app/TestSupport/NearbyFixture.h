#pragma once
// Tests of the location contexts' model side: a store of the task model installed as the nearby
// code's application delegate, a virtual clock, and a small gazetteer of businesses around a
// centre in Paris (each step north is about 111 metres) for geocoding and business search.
#include <string>
#include <vector>

#include "app/Nearby/NearbyAppDelegate.h"
#include "model/TQMContext+LocationAwareness.h"
#include "model/TestSupport/TQMStoreTest.h"
#include "platform/CoreLocation/CLGazetteer.h"
#include "platform/CoreLocation/TestSupport/LocationTrace.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/VirtualClock.h"

namespace vorn_test {

inline constexpr double NearbyLatitude = 48.85, NearbyLongitude = 2.35, NearbyStep = 0.001;

class StoreNearbyDelegate : public NearbyAppDelegate {
public:
    TQMEditingContext* editingContext() override { return context; }
    void displayMapControllerAndSelectPinForContext(TQMContext*) override {}
    TQMEditingContext* context = nullptr;
};

// A business of the gazetteer: name, steps north and east of the centre, street, keyword.
struct GazetteerBusiness {
    const char* name;
    double north;
    double east;
    const char* street;
    const char* keyword;
};

inline Ref<CLGazetteer> gazetteerOf(std::initializer_list<GazetteerBusiness> businesses) {
    Ref<NSMutableArray> records = NSMutableArray::array();
    for (const GazetteerBusiness& business : businesses) {
        Ref<NSMutableDictionary> address = NSMutableDictionary::dictionary();
        address->setObject_forKey(NSString::stringWithUTF8String(business.street).get(), NS("Street"));
        address->setObject_forKey(NS("Paris"), NS("City"));
        address->setObject_forKey(NS("75004"), NS("ZIP"));
        address->setObject_forKey(NS("France"), NS("Country"));
        Ref<NSMutableDictionary> record = NSMutableDictionary::dictionary();
        record->setObject_forKey(NSString::stringWithUTF8String(business.name).get(), NS("Name"));
        record->setObject_forKey(NSNumber::numberWithDouble(NearbyLatitude + business.north * NearbyStep).get(),
                                 NS("Latitude"));
        record->setObject_forKey(NSNumber::numberWithDouble(NearbyLongitude + business.east * NearbyStep).get(),
                                 NS("Longitude"));
        record->setObject_forKey(address.get(), NS("Address"));
        record->setObject_forKey(NSArray::arrayWithObjects({NSString::stringWithUTF8String(business.keyword)}).get(),
                                 NS("Keywords"));
        records->addObject(record.get());
    }
    return CLGazetteer::gazetteerWithPropertyList(records.get());
}

class NearbyStoreTest : public tqm_test::TQMStoreTest {
protected:
    void SetUp() override {
        TQMStoreTest::SetUp();
        delegate.context = context;
        NearbyAppDelegate::setCurrent(&delegate);
        gazetteer = gazetteerOf({{"Corner Shop", 1, 0, "2 Rue Vieille", "bakery"},
                                 {"Far Bakery", 2, 0, "9 Rue Neuve", "bakery"},
                                 {"Other Bakery", -1.5, 0, "5 Quai Sud", "bakery"},
                                 {"Fish & Chips", 0, 3, "1 Main St", "food"}});
        CLGazetteer::setShared(gazetteer.get());
    }
    void TearDown() override {
        CLGazetteer::setShared(nullptr);
        NearbyAppDelegate::setCurrent(nullptr);
        TQMStoreTest::TearDown();
    }

    static Ref<CLLocation> at(double north, double east = 0) {
        return make<CLLocation>(NearbyLatitude + north * NearbyStep, NearbyLongitude + east * NearbyStep);
    }
    // A context with rank as given (its outline order) and an exact place steps north of the
    // centre, or none with a negative step count.
    TQMContext* placed(const char* name, double north, int rank = 0) {
        TQMContext* made = contextObject(name, {{TQMRankKey, NSNumber::numberWithInt(rank)}});
        if (north >= 0)
            setLocation(made, at(north).get());
        return made;
    }
    // An available action of the context.
    TQMTask* action(const char* name, TQMContext* in) {
        return task(name, {{TQMContextKey, in},
                           {TQMInInboxKey, tqm_test::yes()},
                           {TQMEffectiveContainingProjectInfoActiveKey, tqm_test::yes()}});
    }
    static std::string text(NSString* string) { return string ? string->UTF8String() : ""; }
    // Runs what the main loop has queued and due, with the clock moved on first.
    void pass(NSTimeInterval seconds = 0) {
        clock.advance(seconds);
        runPendingLocationEvents();
    }

    VirtualClock clock{1000};
    StoreNearbyDelegate delegate;
    Ref<CLGazetteer> gazetteer;
};

}  // namespace vorn_test
