#pragma once
// A client of the maps web service's geocoding in its XML form: addresses are queued with their
// delegates and asked one at a time ("/maps/api/geocode/xml?address=...&language=...&sensor=false"
// on the host of the preference "MapsWebServiceHost", https unless it names another scheme). Each
// "result" of an "OK" answer reaches the delegate as a record of strings ("formatted_address",
// "latitude", "longitude", the viewport's corners, "location_type"), then the end of the answer.
// A failed connection, a status other than "OK" (logged unless it is "ZERO_RESULTS"), an answer
// larger than MaximumResponseLength or one that is not well-formed XML is reported as a failure,
// and the queue moves on. Answers are not cached. Main thread only.
#include <deque>

#include "foundation/XML/TQXMLParserTarget.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/URLLoading/NSURLConnection.h"

class Geocoding;

class GeocodingDelegate {
public:
    virtual ~GeocodingDelegate() = default;
    virtual void gotGeocoding_forAddress(NSDictionary* result, NSString* address) = 0;
    // The error is null for an answer whose status was not "OK".
    virtual void geocodingAddress_didFailWithError(NSString* address, NSError* error) = 0;
    virtual void geocoderDidFinishAvailableResults() {}
};

inline constexpr NSString* GeocodingErrorDomain = NS("GeocodingErrorDomain");
enum GeocodingErrorCode : NSInteger {
    GeocodingErrorAnswerTooLarge = 1,
    GeocodingErrorMalformedAnswer = 2,
};

class Geocoding : public NSObject, public NSURLConnectionDelegate, public TQXMLParserTarget {
    VORN_DECLARE_CLASS(Geocoding)
public:
    static constexpr NSUInteger MaximumResponseLength = 1 << 20;

    Geocoding() = default;
    ~Geocoding() override;
    static Geocoding* sharedGeocoding();

    // The delegate is not held; it takes its requests back (forgetDelegate) before it goes.
    void geocodeAddress_withDelegate(NSString* address, GeocodingDelegate* delegate);
    void forgetDelegate(GeocodingDelegate* delegate);
    static Ref<NSString> urlStringForForGeocodingAddress(NSString* address);
    static Ref<NSString> stringFromStringForQueryString(NSString* text);
    static Ref<NSString> preferredSupportedHostLanguage();
    bool isRequesting() const { return static_cast<bool>(_currentConnection); }

    void connection_didReceiveData(NSURLConnection* connection, NSData* data) override;
    void connectionDidFinishLoading(NSURLConnection* connection) override;
    void connection_didFailWithError(NSURLConnection* connection, NSError* error) override;

    void parser_startElementWithQName_attributeQNames_attributeValues(TQXMLParser* parser, TQXMLQName* name,
                                                                     NSArray* attributeNames,
                                                                     NSArray* attributeValues) override;
    void parserEndElement(TQXMLParser* parser) override;
    void parser_addString(TQXMLParser* parser, NSString* text) override;

private:
    struct Request {
        Ref<NSString> address;
        GeocodingDelegate* delegate;
    };
    void startNextRequest();
    void endRequest();
    void fail(NSError* error);
    void endElement(const std::string& name);
    void appendText(NSString* text);

    std::deque<Request> _requestQueue;
    Ref<NSMutableData> _currentResponse = NSMutableData::data();
    Ref<NSURLConnection> _currentConnection;
    Ref<NSMutableDictionary> _currentGeocodingDict;
    Ref<NSMutableString> _currentStatus;
    std::vector<std::string> _openElements;
    bool _stopped = false;
    bool _isInStatus = false, _isInResult = false, _isInAddress = false, _isInLocation = false, _isInLat = false,
         _isInLng = false, _isInLocationType = false, _isInViewport = false, _isInSouthwestViewPort = false,
         _isInNortheastViewPort = false;
};
