/*
 * Runs Geocoding against a scripted HTTP server on this machine and compares the whole sequence of
 * delegate calls with an expected list. The Python handler chooses its answer by the address
 * parameter; the test points the host preference at that server, queues six addresses at once and
 * turns the main run loop until the geocoder is idle. The delegate flattens each call to one line
 * of text, so a single comparison checks order, fields and errors together.
 */
#include "app/Nearby/Geocoding.h"

#include <gtest/gtest.h>

#include "foundation/Preferences/TQPreference.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/URLLoading/TestSupport/ScriptedHTTPServer.h"

namespace {

// Answers by the address asked for: one result, two, none, a refusal, text that is no XML, and
// an answer far larger than any geocoding answer.
constexpr const char* GeocodingServer = R"(
import urllib.parse
RESULT = '<result><type>street_address</type><formatted_address>%s</formatted_address><geometry>' \
         '<location><lat>%s</lat><lng>2.35</lng></location><location_type>ROOFTOP</location_type>' \
         '<viewport><southwest><lat>48.84</lat><lng>2.34</lng></southwest>' \
         '<northeast><lat>48.86</lat><lng>2.36</lng></northeast></viewport></geometry></result>'
def page(status, results=''):
    return ('<?xml version="1.0" encoding="UTF-8"?><GeocodeResponse><status>%s</status>%s</GeocodeResponse>'
            % (status, results)).encode()
class Handler(ScriptedHandler):
    def do_GET(self):
        query = urllib.parse.parse_qs(urllib.parse.urlparse(self.path).query)
        if not self.path.startswith('/maps/api/geocode/xml?') or query.get('sensor') != ['false']:
            return self.answer(404)
        address = query['address'][0]
        if address == 'one':
            body = page('OK', RESULT % ('1 Main St &amp; Co', '48.85'))
        elif address == 'two':
            body = page('OK', RESULT % ('First', '48.1') + RESULT % ('Second', '48.2'))
        elif address == 'none':
            body = page('ZERO_RESULTS')
        elif address == 'denied':
            body = page('REQUEST_DENIED')
        elif address == 'bad':
            body = b'<GeocodeResponse><status>OK</status><result>'
        elif address == 'huge':
            body = page('OK', '<!--' + 'x' * (2 << 20) + '-->')
        else:
            body = page('INVALID_REQUEST')
        self.answer(200, body, [('Content-Type', 'application/xml')])
)";

class RecordingGeocodingDelegate : public GeocodingDelegate {
public:
    void gotGeocoding_forAddress(NSDictionary* result, NSString* address) override {
        // A value that is not an NSString shows as "-", so a wrong type turns up in the
        // comparison.
        auto value = [result](NSString* key) {
            auto* text = cast<NSString>(result->objectForKey(key));
            return text ? text->UTF8String() : std::string("-");
        };
        // One number from each viewport corner is enough: the server's four corner values all
        // differ (48.84, 2.34, 48.86, 2.36), so a swapped corner or axis would show.
        calls.push_back(address->UTF8String() + ": " + value(NS("formatted_address")) + " " + value(NS("latitude")) +
                        "," + value(NS("longitude")) + " " + value(NS("location_type")) + " " +
                        value(NS("southwest_latitude")) + " " + value(NS("northeast_longitude")));
    }
    // The error is optional: a status such as ZERO_RESULTS is expected without one and gives the
    // bare "none failed".
    void geocodingAddress_didFailWithError(NSString* address, NSError* error) override {
        calls.push_back(address->UTF8String() + std::string(" failed") +
                        (error ? " " + std::string(error->domain()->UTF8String()) + " " + std::to_string(error->code())
                               : ""));
    }
    void geocoderDidFinishAvailableResults() override { calls.push_back("finished"); }
    std::vector<std::string> calls;
};

TEST(Geocoding_Integration, EachAnswerReachesItsDelegateAndFailuresMoveTheQueueOn) {
    url_test::ScriptedHTTPServer server(GeocodingServer);
    TQPreference* host = TQPreference::preferenceForKey(NS("MapsWebServiceHost"));
    host->setObjectValue(NSString::stringWithUTF8String("http://127.0.0.1:" + std::to_string(server.port())).get());
    // The ampersand has to arrive as %26, since a plain one would end the address parameter after
    // "a ". The language depends on the machine, so it is asked of the geocoder and not written
    // out.
    EXPECT_EQ(Geocoding::urlStringForForGeocodingAddress(NS("a & b"))->UTF8String(),
              "http://127.0.0.1:" + std::to_string(server.port()) +
                  "/maps/api/geocode/xml?address=a%20%26%20b&language=" +
                  Geocoding::preferredSupportedHostLanguage()->UTF8String() + "&sensor=false");

    RecordingGeocodingDelegate delegate;
    auto geocoding = make<Geocoding>();
    // All six wait in the queue before the run loop turns, so the later entries of the expected
    // list also show that a failure does not hold up the addresses behind it.
    for (const char* address : {"one", "two", "none", "denied", "bad", "huge"})
        geocoding->geocodeAddress_withDelegate(NSString::stringWithUTF8String(address).get(), &delegate);
    const NSTimeInterval deadline = NSDate::date()->timeIntervalSinceReferenceDate() + 30;
    // Each turn of the loop waits at most about 0.1 second, so both conditions are checked again;
    // a stuck request ends in a failed comparison after 30 seconds, not in a hang.
    while (geocoding->isRequesting() && NSDate::date()->timeIntervalSinceReferenceDate() < deadline)
        NSRunLoop::mainRunLoop()->runMode_beforeDate(NSDefaultRunLoopMode,
                                                     NSDate::dateWithTimeIntervalSinceNow(0.1).get());
    host->restoreDefaultValue();
    // "finished" follows the results of a successful address and is absent after a failed one. The
    // answer to "huge" is well-formed XML with a comment of 2 << 20 = 2097152 bytes, so its code 1
    // comes from the size, while the text cut off in "bad" gives code 2.
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{
                                  "one: 1 Main St & Co 48.85,2.35 ROOFTOP 48.84 2.36",
                                  "finished",
                                  "two: First 48.1,2.35 ROOFTOP 48.84 2.36",
                                  "two: Second 48.2,2.35 ROOFTOP 48.84 2.36",
                                  "finished",
                                  "none failed",
                                  "denied failed",
                                  "bad failed GeocodingErrorDomain 2",
                                  "huge failed GeocodingErrorDomain 1",
                              }));
}

}  // namespace
