#pragma once
// A synching calendar over one CalDAV collection. A check compares the collection's change tag
// (CTag) with the stored one; a fetch lists the objects' entity tags, fetches only the objects
// whose tags changed or that are new, and reports the ones gone; a save creates, replaces and
// deletes the pending objects one request at a time and then stores the new CTag.
#include "calendar/JKWDavConnection.h"
#include "calendar/JKWSynchingCalendar.h"

inline constexpr NSString* JKWDavCalendarCheckCTagContext = NS("JKWDavCalendar_CheckCTag");
inline constexpr NSString* JKWDavCalendarFetchCTagContext = NS("JKWDavCalendar_FetchCTag");
inline constexpr NSString* JKWDavCalendarFindServerChangesContext = NS("JKWDavCalendar_FindServerChanges");
inline constexpr NSString* JKWDavCalendarFetchServerUpdatesContext = NS("JKWDavCalendar_FetchServerUpdates");
inline constexpr NSString* JKWDavCalendarFinishedSavingContext = NS("JKWDavCalendar_FinishedSaving");

class JKWDavCalendar : public JKWSynchingCalendar, public JKWDavConnectionDelegate {
    VORN_DECLARE_CLASS(JKWDavCalendar)
public:
    // Becomes the connection's delegate.
    [[nodiscard]] static Ref<JKWDavCalendar> initWithDavConnection(JKWDavConnection* connection);
    // Cancels the connection and leaves it without a delegate.
    ~JKWDavCalendar() override;

    JKWDavConnection* connection() const { return _connection; }
    NSString* cTag() const { return _cTag; }
    void setCTag(NSString* cTag) { _cTag = cTag; }
    // Work on to-dos rather than events.
    bool getToDos() const { return _getToDos; }
    void setGetToDos(bool getToDos) { _getToDos = getToDos; }

    bool isEqualToCalendar(JKWSynchingCalendar* other) override;
    NSString* calendarName() override;
    NSString* cachingString() override { return _cTag; }
    void setCachingString(NSString* cTag) override { _cTag = cTag; }
    void checkForExternalChanges() override;
    void fetchExternalChanges() override;
    void saveChanges() override;
    void cancel() override;

    void calDavConnection_didReceiveCTag_context(JKWDavConnection* connection, NSString* cTag,
                                                 NSObject* context) override;
    void calDavConnection_didReceiveEventsWithETags_andContents_context(JKWDavConnection* connection,
                                                                       NSDictionary* eTags, NSDictionary* contents,
                                                                       NSObject* context) override;
    void calDavConnection_didCreateResourceWithETag_context(JKWDavConnection* connection, NSString* eTag,
                                                            NSObject* context) override;
    void calDavConnection_didUpdateResourceWithETag_context(JKWDavConnection* connection, NSString* eTag,
                                                            NSObject* context) override;
    void calDavConnectionDidDeleteResource_context(JKWDavConnection* connection, NSObject* context) override;
    void calDavConnection_requestDidFail_context(JKWDavConnection* connection, NSError* error,
                                                 NSObject* context) override;

    void _findServerChangesForEventsWithEtags(NSDictionary* eTags);
    void _handleServerUpdatesForEventsWithEtags_contents(NSDictionary* eTags, NSDictionary* contents);
    void _checkForSaveCompletion();

private:
    void endSave();

    Ref<JKWDavConnection> _connection;
    Ref<NSString> _cTag;
    NSUInteger _errorCount = 0;
    bool _getToDos = false;
};

// The unique name of an object stored at an href: its last path component without extension.
Ref<NSString> JKWDavUniqueNameForHref(NSString* href);
