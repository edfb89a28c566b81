#pragma once
// A data calendar whose text is one iCalendar file at an HTTP URL: a HEAD compares the file's
// entity tag with the stored one, a GET conditional on it fetches, and a PUT conditional on it
// writes. One request runs at a time, on the run loop of the thread that started it.
#include "calendar/JKWDataCalendar.h"
#include "platform/URLLoading/NSURLConnection.h"

inline constexpr NSString* JKWURLCalendarErrorDomain = NS("URLCalendar");

class JKWURLCalendar : public JKWDataCalendar, public NSURLConnectionDelegate {
    VORN_DECLARE_CLASS(JKWURLCalendar)
public:
    [[nodiscard]] static Ref<JKWURLCalendar> initWithURL(NSURL* url);
    ~JKWURLCalendar() override;

    NSURL* url() const { return _url; }
    bool isEqualToCalendar(JKWSynchingCalendar* other) override;
    // The entity tag.
    NSString* cachingString() override { return _eTag; }
    void setCachingString(NSString* eTag) override { _eTag = eTag; }

    void checkForExternalChanges() override;
    void fetchExternalChanges() override;
    void cancel() override;

    Ref<JKWCalObject> _getCalendarData() override;
    void _writeCalendarData(NSData* data) override;

    void connection_didReceiveAuthenticationChallenge(NSURLConnection* connection,
                                                      NSURLAuthenticationChallenge* challenge) override;
    void connection_didReceiveResponse(NSURLConnection* connection, NSURLResponse* response) override;
    void connection_didReceiveData(NSURLConnection* connection, NSData* data) override;
    void connectionDidFinishLoading(NSURLConnection* connection) override;
    void connection_didFailWithError(NSURLConnection* connection, NSError* error) override;

private:
    enum class Step { None, Check, Fetch, Put, HeadAfterPut };

    void send(NSString* method, NSData* body, NSString* conditionField, Step step);
    void rememberETagOf(NSHTTPURLResponse* response);
    Ref<NSError> errorForStatus() const;

    Ref<NSURL> _url;
    Ref<NSString> _eTag;
    // The tag of the running fetch's reply.
    Ref<NSString> _fetchedETag;
    Ref<NSMutableData> _downloadData;
    NSInteger _statusCode = 0;
    Ref<NSURLConnection> _connection;
    bool _justChecking = false;
    bool _checkFoundChanges = false;
    Step _step = Step::None;
};
