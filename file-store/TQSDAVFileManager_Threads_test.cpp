// The WebDAV file manager's class-wide state and its loads used from several threads at once, as
// the sync thread and the main thread use them; built under ThreadSanitizer as well.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "file-store/TQSDAVFileManager.h"
#include "platform/URLLoading/SecTrust.h"

namespace {

// A loopback server on a thread of the test: it answers each GET, one connection at a time, with
// "body of <path>" and closes the connection.
class LoopbackServer {
public:
    // The address leaves the port at 0, so the system picks a free one and getsockname reads it
    // back; tests running side by side cannot collide. The thread starts last, once the socket
    // listens and the port is known, so url() is usable as soon as the constructor returns.
    LoopbackServer() {
        _listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(_listener, 16) != 0 ||
            getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("the loopback server could not listen");
        _port = ntohs(address.sin_port);
        _thread = std::thread([this] { serve(); });
    }
    ~LoopbackServer() {
        // Shutting the listener down wakes the blocked accept, which then fails and lets serve()
        // return. The descriptor is closed only after the join, so that the thread never calls
        // accept on a number that has been given to another file.
        shutdown(_listener, SHUT_RDWR);
        _thread.join();
        close(_listener);
    }

    Ref<NSURL> url(const std::string& path) const {
        return NSURL::URLWithString(NSString::stringWithUTF8String("http://127.0.0.1:" + std::to_string(_port) + path));
    }

private:
    void serve() {
        while (true) {
            int connection = accept(_listener, nullptr, nullptr);
            // A failing accept is the signal to stop; it is how the destructor ends this loop.
            if (connection < 0)
                return;
            std::string request;
            char buffer[1024];
            // A request may arrive in several pieces, so reading goes on to the blank line that
            // ends the headers. A GET has no body to read after it.
            while (request.find("\r\n\r\n") == std::string::npos) {
                ssize_t received = recv(connection, buffer, sizeof buffer, 0);
                if (received <= 0)
                    break;
                request.append(buffer, static_cast<size_t>(received));
            }
            // The path lies between the first two spaces. In "GET /first/3 HTTP/1.1" it starts at
            // 4 and the next space is at 12, which gives the eight characters "/first/3".
            size_t pathStart = request.find(' ') + 1;
            std::string body = "body of " + request.substr(pathStart, request.find(' ', pathStart) - pathStart);
            // The length must match the body exactly, or the client would wait for more or cut it
            // short: for "/first/3" it is 16.
            std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                                "\r\nConnection: close\r\n\r\n" + body;
            (void)send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
            close(connection);
        }
    }

    int _listener = -1;
    int _port = 0;
    std::thread _thread;
};

// Counts its calls, and the calls that came after its owner cleared it.
class CountingDelegate : public TQSDAVFileManagerAuthenticationDelegate, public TQSDAVFileManagerUserAgentDelegate {
public:
    Ref<NSURLCredential> DAVFileManager_findCredentialsForChallenge(TQSDAVFileManager*,
                                                                   NSURLAuthenticationChallenge*) override {
        count();
        return nullptr;
    }
    void DAVFileManager_validateCertificateForChallenge(TQSDAVFileManager*, NSURLAuthenticationChallenge*) override {
        count();
    }
    Ref<NSString> DAVFileManager_userAgentForRequest(TQSDAVFileManager*, NSURLRequest*) override {
        count();
        return NS("Counting/1");
    }

    // Set by the test once both registrations are gone. Atomic like the counters, as the sync
    // thread reads it while the main thread writes it.
    std::atomic<bool> cleared{false};
    std::atomic<int> calls{0};
    std::atomic<int> callsAfterClearing{0};

private:
    // Shared by all three callbacks, so a late call is noticed whichever of them it comes through.
    void count() {
        ++calls;
        if (cleared)
            ++callsAfterClearing;
    }
};

// A trust for the host with a single certificate of four bytes. The text passed must have at least
// four, and certificates differing in one byte, such as "cer1" and "cer2", have different
// fingerprints.
Ref<SecTrust> untrustedCertificate(NSString* host, const char* certificate) {
    return make<SecTrust>(host, NSArray::arrayWithObject(NSData::dataWithBytes_length(certificate, 4)), 18);
}

Ref<TQSDAVFileManager> threadedManagerFor(NSURL* url) {
    return cast<TQSDAVFileManager>(TQSFileManager::fileManagerWithBaseURL_error(url, nullptr));
}

}  // namespace

TEST(TQSDAVFileManagerThreads, NeverCallsADelegateAfterAnotherThreadClearedIt) {
    Ref<TQSDAVFileManager> manager = threadedManagerFor(NSURL::URLWithString(NS("http://127.0.0.1/dav/")));
    // The race depends on timing, so it is tried 20 times, each with a fresh delegate on the
    // stack.
    for (int round = 0; round < 20; ++round) {
        CountingDelegate delegate;
        TQSDAVFileManager::setAuthenticationDelegate(&delegate);
        TQSDAVFileManager::setUserAgentDelegate(&delegate);
        std::atomic<bool> stop{false};
        // Drives both delegates without a pause and without any network traffic. The null
        // challenge is harmless here because CountingDelegate does not look at it.
        std::thread sync([&] {
            while (!stop) {
                (void)manager->requestWithURL(NSURL::URLWithString(NS("http://127.0.0.1/dav/a")), NS("GET"));
                (void)TQSDAVFileManager::findCredentialsForChallenge(manager, nullptr);
            }
        });
        // Waits for ten calls, so that the delegate is cleared while the other thread is busy
        // calling it and not before it has started.
        while (delegate.calls < 10)
            std::this_thread::yield();
        // The setters take the lock under which the delegates are called, so no call is still
        // running when they return. The flag may be raised only after both: any earlier, a
        // legitimate call would be counted as late.
        TQSDAVFileManager::setUserAgentDelegate(nullptr);
        TQSDAVFileManager::setAuthenticationDelegate(nullptr);
        delegate.cleared = true;
        // The sync thread goes on asking; the cleared delegate must hear nothing of it.
        for (int pause = 0; pause < 100; ++pause)
            std::this_thread::yield();
        // The thread uses the delegate and the flag, both locals of this round, so it must be
        // joined before the round ends.
        stop = true;
        sync.join();
        EXPECT_EQ(delegate.callsAfterClearing, 0);
    }
}

TEST(TQSDAVFileManagerThreads, PinsTheCertificateOfAHostTrustedWhileAnotherThreadConnects) {
    NSString* host = NS("sync.example");
    Ref<SecTrust> presented = untrustedCertificate(host, "cer1");
    Ref<SecTrust> impostor = untrustedCertificate(host, "cer2");
    std::atomic<bool> stop{false};
    // The sync thread keeps connecting to the host, which presents its own certificate.
    std::thread sync([&] {
        while (!stop)
            (void)TQSDAVFileManager::acceptsUntrustedCertificate(presented);
    });
    // Each round starts with the host untrusted. The first check also makes "cer1" the certificate
    // last seen, whatever the round before presented, and that is the one setTrustedHost pins.
    for (int round = 0; round < 200; ++round) {
        // The user is asked about the certificate that a failed connection presented.
        EXPECT_FALSE(TQSDAVFileManager::acceptsUntrustedCertificate(presented));
        TQSDAVFileManager::setTrustedHost(host);
        EXPECT_TRUE(TQSDAVFileManager::isTrustedHost(host));
        EXPECT_TRUE(TQSDAVFileManager::acceptsUntrustedCertificate(presented));
        // Same host, other certificate: trust in the name alone is not enough.
        EXPECT_FALSE(TQSDAVFileManager::acceptsUntrustedCertificate(impostor));
        // The other thread may present its certificate just before or after this; neither may
        // bring the trust back, or the next round's first check would fail.
        TQSDAVFileManager::removeTrustedHost(host);
    }
    stop = true;
    sync.join();
    EXPECT_FALSE(TQSDAVFileManager::isTrustedHost(host));
}

TEST(TQSDAVFileManagerThreads, LoadsOnTwoThreadsAtOnceEachOnItsOwnRunLoop) {
    LoopbackServer server;
    // Each thread has a manager and a vector of its own, so what they share is the class-wide
    // state and the server. The server answers one connection at a time; the others wait in its
    // queue.
    auto load = [&](const std::string& prefix, std::vector<std::string>* bodies) {
        Ref<TQSDAVFileManager> manager = threadedManagerFor(server.url("/"));
        for (int index = 0; index < 10; ++index) {
            Ref<NSError> error;
            Ref<NSData> data = manager->dataWithContentsOfURL_error(server.url(prefix + std::to_string(index)), &error);
            // A failed load still adds an entry, so both vectors hold ten and the indexed checks
            // below stay within range.
            bodies->push_back(data ? std::string(data->view()) : "failed");
        }
    };
    std::vector<std::string> first, second;
    std::thread other([&] { load("/second/", &second); });
    load("/first/", &first);
    other.join();
    // Each body names the path it was asked for, so an answer delivered to the wrong thread or out
    // of order is caught.
    for (int index = 0; index < 10; ++index) {
        EXPECT_EQ(first[index], "body of /first/" + std::to_string(index));
        EXPECT_EQ(second[index], "body of /second/" + std::to_string(index));
    }
}
