/*
 * Runs queued geocoding requests over one connection at a time and turns the XML answers into
 * records. The front of the queue belongs to the current connection until endRequest() pops it, so
 * the callbacks take their address and delegate from there. Bytes gather in _currentResponse and
 * are parsed in one go once the connection finishes; the parser's callbacks set flags that tell
 * which element a piece of text belongs to. Success and failure both lead to endRequest(), which
 * starts the next request.
 */
#include "app/Nearby/Geocoding.h"

#include "app/Nearby/NearbyURLEscaping.h"
#include "foundation/XML/TQXMLParser.h"
#include "foundation/XML/TQXMLQName.h"
#include "platform/Foundation/NSLocale.h"
#include "platform/Foundation/NSLog.h"
#include "platform/URLLoading/NSURLRequest.h"

VORN_DEFINE_CLASS(Geocoding, NSObject)

Geocoding::~Geocoding() {
    // The connection has this object as its delegate, so it must not go on reporting after the
    // object is gone.
    if (_currentConnection)
        _currentConnection->cancel();
}

Geocoding* Geocoding::sharedGeocoding() {
    static Geocoding* const shared = immortal(make<Geocoding>());
    return shared;
}

Ref<NSString> Geocoding::stringFromStringForQueryString(NSString* text) { return NearbyQueryParameterString(text); }

Ref<NSString> Geocoding::preferredSupportedHostLanguage() {
    Ref<NSLocale> current = NSLocale::currentLocale();
    NSString* identifier = current->localeIdentifier();
    const std::string locale = identifier ? identifier->UTF8String() : "";
    // Only the language part is kept: "pt_BR" gives "pt", and "C.UTF-8" gives "C", which names no
    // language and so becomes "en" below.
    const std::string language = locale.substr(0, locale.find_first_of("_-@."));
    if (language.empty() || language == "C" || language == "POSIX")
        return NS("en");
    return NSString::stringWithUTF8String(language);
}

Ref<NSString> Geocoding::urlStringForForGeocodingAddress(NSString* address) {
    return NSString::stringWithFormat(NS("%@/maps/api/geocode/xml?address=%@&language=%@&sensor=false"),
                                      NearbyMapsWebServiceBase().get(), stringFromStringForQueryString(address).get(),
                                      preferredSupportedHostLanguage().get());
}

void Geocoding::geocodeAddress_withDelegate(NSString* address, GeocodingDelegate* delegate) {
    // The address is copied, so a later change to a mutable string does not alter the request.
    // Null is queued as an empty address.
    _requestQueue.push_back({address ? cast<NSString>(address->copy()) : Ref<NSString>(NS("")), delegate});
    // While a connection is set the request just waits. That holds during delegate callbacks too,
    // so a delegate may ask for another address from inside one.
    if (!_currentConnection)
        startNextRequest();
}

// The requests stay in the queue and lose only their delegate. Removing the front one would leave
// the running connection matched with the wrong request.
void Geocoding::forgetDelegate(GeocodingDelegate* delegate) {
    for (Request& request : _requestQueue)
        if (request.delegate == delegate)
            request.delegate = nullptr;
}

void Geocoding::startNextRequest() {
    if (_requestQueue.empty())
        return;
    Ref<NSURL> url = NSURL::URLWithString(urlStringForForGeocodingAddress(_requestQueue.front().address.get()).get());
    _currentResponse->setLength(0);
    _currentConnection = NSURLConnection::connectionWithRequest_delegate(NSURLRequest::requestWithURL(url.get()).get(), this);
}

// Pops the finished request and starts the next. The connection is set to null first, because a
// set connection is what marks the client as busy; when the queue is empty it stays null and the
// next address queued starts at once.
void Geocoding::endRequest() {
    _currentResponse->setLength(0);
    if (_currentConnection)
        _currentConnection->cancel();
    _currentConnection = nullptr;
    if (!_requestQueue.empty())
        _requestQueue.pop_front();
    startNextRequest();
}

void Geocoding::fail(NSError* error) {
    // The delegate may let go of this object in its callback, and endRequest() still needs it.
    Ref<Geocoding> alive(this);
    // The delegate hears of the failure before the request is popped, while the address is still
    // at the front.
    if (!_requestQueue.empty())
        if (GeocodingDelegate* delegate = _requestQueue.front().delegate)
            delegate->geocodingAddress_didFailWithError(_requestQueue.front().address.get(), error);
    endRequest();
}

void Geocoding::connection_didReceiveData(NSURLConnection* connection, NSData* data) {
    // Ignores a connection that has since been replaced or ended, here and in the two callbacks
    // below.
    if (connection != _currentConnection.get())
        return;
    // Checked before appending, so the buffer never grows past the limit. An answer of exactly
    // 1,048,576 bytes is still accepted.
    if (_currentResponse->length() + data->length() > MaximumResponseLength) {
        // An answer this large is no geocoding answer: stop reading it.
        fail(NSError::errorWithDomain_code_userInfo(GeocodingErrorDomain, GeocodingErrorAnswerTooLarge, nullptr).get());
        return;
    }
    _currentResponse->appendData(data);
}

void Geocoding::connection_didFailWithError(NSURLConnection* connection, NSError* error) {
    if (connection == _currentConnection.get())
        fail(error);
}

void Geocoding::connectionDidFinishLoading(NSURLConnection* connection) {
    if (connection != _currentConnection.get())
        return;
    Ref<Geocoding> alive(this);
    // Clears everything the last answer left behind; one that stopped midway can leave flags set
    // and elements open.
    _currentGeocodingDict = nullptr;
    _currentStatus = nullptr;
    _openElements.clear();
    _stopped = false;
    _isInStatus = _isInResult = _isInAddress = _isInLocation = _isInLat = _isInLng = _isInLocationType = _isInViewport =
        _isInSouthwestViewPort = _isInNortheastViewPort = false;
    // A copy, because a bad status ends the request from inside the parser, and endRequest()
    // empties _currentResponse while the parser is still reading.
    Ref<NSData> answer = NSData::dataWithData(_currentResponse.get());
    Ref<TQXMLParser> parser = make<TQXMLParser>();
    parser->setHoldsInputLimits(true);
    Ref<NSError> error;
    const bool parsed = parser->initWithData_whitespaceBehavior_defaultWhitespaceBehavior_target_error(
        answer.get(), nullptr, TQXMLWhitespaceBehaviorTypeIgnore, this, &error);
    // The failure has been reported and the request popped already. The front may now be the next
    // request, which must not be ended here.
    if (_stopped)
        return;
    // Results that closed before the malformed part have reached the delegate by now, so a failure
    // can follow records.
    if (!parsed) {
        Ref<NSMutableDictionary> info = NSMutableDictionary::dictionary();
        if (error)
            info->setObject_forKey(error.get(), NSUnderlyingErrorKey);
        fail(NSError::errorWithDomain_code_userInfo(GeocodingErrorDomain, GeocodingErrorMalformedAnswer, info.get()).get());
        return;
    }
    // The records went out during parsing; this only tells the delegate that no more will come.
    if (!_requestQueue.empty())
        if (GeocodingDelegate* delegate = _requestQueue.front().delegate)
            delegate->geocoderDidFinishAvailableResults();
    endRequest();
}

void Geocoding::parser_startElementWithQName_attributeQNames_attributeValues(TQXMLParser*, TQXMLQName* qname, NSArray*,
                                                                             NSArray*) {
    const std::string name = qname && qname->name() ? qname->name()->UTF8String() : "";
    // Pushed even after a stop, so that the stack stays in step with the end callbacks, which pop
    // without looking at _stopped.
    _openElements.push_back(name);
    if (_stopped)
        return;
    if (name == "status") {
        _isInStatus = true;
        _currentStatus = NSMutableString::string();
    } else if (name == "result") {
        _isInResult = true;
        _currentGeocodingDict = NSMutableDictionary::dictionary();
    } else if (_isInResult) {
        // "lat" and "lng" count only inside a location or a viewport, so coordinates in other
        // parts of a result are left out of the record.
        if (name == "formatted_address")
            _isInAddress = true;
        else if (name == "location")
            _isInLocation = true;
        else if (name == "viewport")
            _isInViewport = true;
        else if (name == "southwest")
            _isInSouthwestViewPort = true;
        else if (name == "northeast")
            _isInNortheastViewPort = true;
        else if (name == "lat" && (_isInLocation || _isInViewport))
            _isInLat = true;
        else if (name == "lng" && (_isInLocation || _isInViewport))
            _isInLng = true;
        else if (name == "location_type")
            _isInLocationType = true;
    }
}

// Picks the record's key from the flags: "lat" inside "viewport" and "southwest" becomes
// "southwest_latitude". Text that belongs to none of the keys is dropped.
void Geocoding::appendText(NSString* text) {
    NSString* key = nullptr;
    if (_isInAddress)
        key = NS("formatted_address");
    else if (_isInLocation && _isInLat)
        key = NS("latitude");
    else if (_isInLocation && _isInLng)
        key = NS("longitude");
    else if (_isInViewport && _isInSouthwestViewPort)
        key = _isInLat ? NS("southwest_latitude") : _isInLng ? NS("southwest_longitude") : nullptr;
    else if (_isInViewport && _isInNortheastViewPort)
        key = _isInLat ? NS("northeast_latitude") : _isInLng ? NS("northeast_longitude") : nullptr;
    else if (_isInLocationType)
        key = NS("location_type");
    if (!key || !_currentGeocodingDict)
        return;
    // The parser may hand over one element's text in pieces, so they are joined: "48." and then
    // "85" become "48.85".
    auto* earlier = cast<NSString>(_currentGeocodingDict->objectForKey(key));
    _currentGeocodingDict->setObject_forKey(
        earlier ? NSString::stringWithFormat(NS("%@%@"), earlier, text).get() : text, key);
}

void Geocoding::parser_addString(TQXMLParser*, NSString* text) {
    if (_stopped)
        return;
    if (_isInStatus && _currentStatus)
        _currentStatus->appendString(text);
    else if (_isInResult)
        appendText(text);
}

// The parser does not name the element that ends, so the name comes from the stack of open ones.
void Geocoding::parserEndElement(TQXMLParser*) {
    std::string name;
    if (!_openElements.empty()) {
        name = _openElements.back();
        _openElements.pop_back();
    }
    if (!_stopped)
        endElement(name);
}

void Geocoding::endElement(const std::string& name) {
    if (name == "status" && _isInStatus) {
        _isInStatus = false;
        if (_currentStatus && _currentStatus->isEqualToString(NS("OK")))
            return;
        // Kept in its own reference for the log, apart from the member that later parsing
        // replaces.
        Ref<NSString> status = _currentStatus ? Ref<NSString>(_currentStatus.get()) : Ref<NSString>(NS(""));
        NSString* address = _requestQueue.empty() ? NS("") : _requestQueue.front().address.get();
        if (!status->isEqualToString(NS("ZERO_RESULTS")))
            NSLog(NS("Failed with error: %@ when geocoding address: %@ with url: %@"), status.get(), address,
                  urlStringForForGeocodingAddress(address).get());
        // Set before failing, because fail() moves the queue on to the next request while the rest
        // of this answer is still being parsed.
        _stopped = true;
        fail(nullptr);
        return;
    }
    // Lowers one flag per closing element, inner ones before those that enclose them. With "lat"
    // open inside "location", the first close ends the latitude and the next ends the location.
    for (bool* flag : {&_isInAddress, &_isInLng, &_isInLat, &_isInLocation, &_isInSouthwestViewPort,
                       &_isInNortheastViewPort, &_isInViewport, &_isInLocationType})
        if (*flag) {
            *flag = false;
            return;
        }
    if (name == "result" && _isInResult) {
        _isInResult = false;
        // The delegate gets an immutable copy, apart from the dictionary the parser was filling.
        Ref<NSDictionary> record = NSDictionary::dictionaryWithDictionary(_currentGeocodingDict.get());
        if (!_requestQueue.empty())
            if (GeocodingDelegate* delegate = _requestQueue.front().delegate)
                delegate->gotGeocoding_forAddress(record.get(), _requestQueue.front().address.get());
    }
}
