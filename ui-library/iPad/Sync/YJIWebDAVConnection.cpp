/*
 * Checks that a destination answers and keeps the file manager that reached it, while serving as
 * the authentication delegate that is called back during the check. A typed password moves to the
 * keychain at the first challenge, and challenges are answered from there. An untrusted
 * certificate leaves a prompt up, whose answer posts a notification so that the check can be made
 * again. Closing drops all of this state.
 */
#include "ui-library/iPad/Sync/YJIWebDAVConnection.h"

#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/URLLoading/NSURLCredentialStorage.h"
#include "platform/URLLoading/NSURLError.h"
#include "ui-library/iPad/Sync/YJISyncTypes.h"
#include "ui-library/iPad/Sync/YJIWebDAVCredentials.h"
#include "ui-library/iPad/YJIAppController.h"

VORN_DEFINE_CLASS(YJIWebDAVConnection, TQObject)

YJIWebDAVConnection* YJIWebDAVConnection::sharedConnection() {
    // The reference is never released, so the connection lives as long as the process, and the
    // trust block can hold a plain pointer to it.
    static YJIWebDAVConnection* connection = make<YJIWebDAVConnection>().leakRef();
    return connection;
}

YJIWebDAVConnectionResult YJIWebDAVConnection::validateConnection() {
    if (!_address || !_username || !_username->length())
        return YJIWebDAVConnectionIncomplete;
    // Has to be set before the request below, whose challenges come back to this object.
    TQSDAVFileManager::setAuthenticationDelegate(this);

    // Dropped first, so that a failed check does not leave the manager of an earlier destination
    // in use.
    _fileManager = nullptr;
    Ref<NSError> error;
    Ref<TQSFileManager> manager = TQSFileManager::fileManagerWithBaseURL_error(_address, &error);
    if (!manager || error) {
        YJIPresentAlert(error);
        return YJIWebDAVConnectionFailed;
    }
    Ref<TQSFileInfo> info = manager->fileInfoAtURL_error(_address, &error);
    // Tested before the result: the certificate callback may have raised the prompt during the
    // request, and the request's error must not be shown on top of it.
    if (trustAlertVisible())
        return YJIWebDAVConnectionAwaitingTrust;
    if (info && !error) {
        _fileManager = manager;
        return YJIWebDAVConnectionValid;
    }
    YJIPresentAlert(error);
    if (error && error->domain()->isEqualToString(NSURLErrorDomain) &&
        error->code() == NSURLErrorNotConnectedToInternet)
        return YJIWebDAVConnectionOffline;
    return YJIWebDAVConnectionFailed;
}

void YJIWebDAVConnection::close() {
    _fileManager = nullptr;
    _address = nullptr;
    _username = nullptr;
    _password = nullptr;
    _authenticationChallenge = nullptr;
    _certAlert = nullptr;
}

Ref<NSURLCredential> YJIWebDAVConnection::DAVFileManager_findCredentialsForChallenge(
    TQSDAVFileManager*, NSURLAuthenticationChallenge* challenge) {
    // Stored before the lookup at the end, which reads only the keychain. Clearing the password
    // keeps a later challenge from writing it again once it was refused.
    if (_username && _password) {
        YJIWriteCredentialsForProtectionSpace(_username, _password, challenge->protectionSpace());
        _password = nullptr;
    }
    // Kept without its sender: the request that raised it is over by the time anyone reads it.
    _authenticationChallenge = make<NSURLAuthenticationChallenge>(
        challenge->protectionSpace(), challenge->proposedCredential(), challenge->previousFailureCount(),
        challenge->failureResponse(), challenge->error(), nullptr, nullptr);
    return YJICredentialsForAuthenticationChallenge(challenge);
}

void YJIWebDAVConnection::DAVFileManager_validateCertificateForChallenge(TQSDAVFileManager*,
                                                                         NSURLAuthenticationChallenge* challenge) {
    auto alert = make<YJICertificateTrustAlert>(challenge);
    Ref<NSString> host = challenge->protectionSpace()->host();
    alert->setTrustBlock([this, host](bool) {
        if (host)
            TQSDAVFileManager::setTrustedHost(host);
        // Cleared before the post, because an observer may validate at once and would otherwise
        // still find a prompt showing and report that it waits.
        _certAlert = nullptr;
        NSNotificationCenter::defaultCenter()->postNotificationName_object(YJICertificateTrustUpdatedNotification,
                                                                           nullptr);
    });
    _certAlert = alert;
    alert->show();
}

void YJIWebDAVForgetAccount(NSUInteger syncType) {
    YJIWebDAVConnection* connection = YJIWebDAVConnection::sharedConnection();
    // Read before close(), which drops the challenge and with it the connection's record of the
    // protection space.
    NSURLAuthenticationChallenge* challenge = connection->authenticationChallenge();
    if (NSURLProtectionSpace* space = challenge ? challenge->protectionSpace() : nullptr) {
        NSURLCredentialStorage::sharedCredentialStorage().removeCredentialsForProtectionSpace(space);
        YJIDeleteCredentialsForProtectionSpace(space);
    }
    connection->close();
    switch (syncType) {
    case YJISyncTypeTarvelSyncServer:
        YJIRestoreSyncPreferenceDefault(YJITarvelSyncUsernamePreferenceKey);
        break;
    case YJISyncTypeIDisk:
        YJIRestoreSyncPreferenceDefault(YJIMobileMeUsernamePreferenceKey);
        break;
    case YJISyncTypeWebDAV:
        YJIRestoreSyncPreferenceDefault(YJIWebDAVLocationPreferenceKey);
        YJIRestoreSyncPreferenceDefault(YJIWebDAVUsernamePreferenceKey);
        break;
    default:
        break;
    }
}
