#pragma once
// The one connection every import and export goes through: the chosen destination's address and
// account, the check that the destination answers, the validated file manager that the lists and
// uploads use, and the WebDAV file manager's authentication delegate. A typed password is held
// only until the first challenge stores it in the keychain; later challenges are answered from
// there. Main thread.
#include "file-store/TQSDAVFileManager.h"
#include "foundation/Base/TQObject.h"
#include "ui-toolkit/Alerts/YJICertificateTrustAlert.h"

enum YJIWebDAVConnectionResult : NSUInteger {
    // The destination answered; the file manager stays with the connection.
    YJIWebDAVConnectionValid = 0,
    // No address, or an empty user name: nothing to check.
    YJIWebDAVConnectionIncomplete = 1,
    // The device is offline; the error was shown.
    YJIWebDAVConnectionOffline = 2,
    // A certificate trust prompt shows; the answer comes later by notification.
    YJIWebDAVConnectionAwaitingTrust = 3,
    // Any other failure; the error was shown.
    YJIWebDAVConnectionFailed = 4,
};

class YJIWebDAVConnection : public TQObject, public TQSDAVFileManagerAuthenticationDelegate {
    VORN_DECLARE_CLASS(YJIWebDAVConnection)
public:
    static YJIWebDAVConnection* sharedConnection();

    NSURL* address() const { return _address; }
    void setAddress(NSURL* address) { _address = address; }
    NSString* username() const { return _username; }
    void setUsername(NSString* username) { _username = username; }
    NSString* password() const { return _password; }
    void setPassword(NSString* password) { _password = password; }
    TQSFileManager* fileManager() const { return _fileManager; }
    NSURLAuthenticationChallenge* authenticationChallenge() const { return _authenticationChallenge; }
    YJICertificateTrustAlert* certAlert() const { return _certAlert; }
    void setCertAlert(YJICertificateTrustAlert* alert) { _certAlert = alert; }
    bool trustAlertVisible() const { return _certAlert != nullptr; }

    YJIWebDAVConnectionResult validateConnection();
    // Forgets address, account, password, file manager, challenge and trust prompt.
    void close();

    Ref<NSURLCredential> DAVFileManager_findCredentialsForChallenge(TQSDAVFileManager* manager,
                                                                   NSURLAuthenticationChallenge* challenge) override;
    void DAVFileManager_validateCertificateForChallenge(TQSDAVFileManager* manager,
                                                        NSURLAuthenticationChallenge* challenge) override;

private:
    Ref<NSURL> _address;
    Ref<NSString> _username;
    Ref<NSString> _password;
    Ref<TQSFileManager> _fileManager;
    Ref<NSURLAuthenticationChallenge> _authenticationChallenge;
    Ref<YJICertificateTrustAlert> _certAlert;
};

// Forgets the connection's account: the credentials of its last protection space (in memory and
// in the keychain), the connection itself and the sync type's account preferences. The caller
// then shows the sign-in screen again.
void YJIWebDAVForgetAccount(NSUInteger syncType);
