#pragma once
// A place found by the map's search (or picked from its "Did you mean..." list), shown as a plain
// pin: its name, its address (the subtitle) and where it is.
#include "platform/MapKit/MKAnnotation.h"

class CandidateContext : public NSObject, public MKAnnotation {
    VORN_DECLARE_CLASS(CandidateContext)
public:
    CandidateContext() = default;
    CandidateContext(NSString* title, NSString* address, CLLocationCoordinate2D coordinate);

    Ref<NSString> title() const override { return _title; }
    void setTitle(NSString* title);
    NSString* address() const { return _address.get(); }
    void setAddress(NSString* address);
    Ref<NSString> subtitle() const override { return _address; }
    CLLocationCoordinate2D coordinate() const override { return _coordinate; }
    void setCoordinate(CLLocationCoordinate2D coordinate) override { _coordinate = coordinate; }

private:
    CLLocationCoordinate2D _coordinate{};
    Ref<NSString> _title;
    Ref<NSString> _address;
};
