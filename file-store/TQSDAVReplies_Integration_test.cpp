// The WebDAV file manager against replies a real server will not give on demand: a gateway
// failure on MOVE, listings with hrefs elsewhere, bodies that are not listings, a connection that
// drops mid-body and a server that stalls.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "file-store/TQSDAVFileManager.h"
#include "file-store/TQSDAVOperation.h"
#include "file-store/TQSErrors.h"
#include "foundation/Base/TQErrors.h"
#include "platform/Foundation/NSArray.h"
#include "platform/URLLoading/NSURLError.h"
#include "platform/URLLoading/TestSupport/ScriptedHTTPServer.h"

namespace {

// The server's Python handler, which picks its answer by path. The port is known only once the
// server runs, so multistatus builds the absolute hrefs from it; twelve hrefs go out and the
// listing test expects two back. begin_body announces a length and sends a first piece, which lets
// "/dropped" promise 100000 bytes and shut the connection after 1000. "/trickle" sends eight
// single bytes 0.25 s apart, two seconds in all. MOVE answers 502 for a source under
// "/gateway-down/" or an https destination, and records the destination first, so refused moves
// are counted too.
const char* const handlerScript = R"(
moves = []
def multistatus(port):
    refs = [('/odd/', True), ('/odd/kept.txt', False), ('http://127.0.0.1:%d/odd/absolute.txt' % port, False),
            ('http://localhost:%d/odd/other-host.txt' % port, False),
            ('http://127.0.0.1:%d/odd/other-port.txt' % (port + 1), False),
            ('https://127.0.0.1:%d/odd/other-scheme.txt' % port, False),
            ('/elsewhere/outside.txt', False), ('/odd-sibling/prefix.txt', False),
            ('/odd/../climbed.txt', False), ('/odd/%2e%2e/escaped-climb.txt', False),
            ('/odd/%2E%2e/%ff%zz-bad-escape.txt', False), ('/odd/sub%2f..%2f..%2fslashed.txt', False)]
    rows = []
    for ref, folder in refs:
        kind = '<D:resourcetype><D:collection/></D:resourcetype>' if folder else '<D:getcontentlength>3</D:getcontentlength>'
        rows.append('<D:response><D:href>%s</D:href><D:propstat><D:prop>%s</D:prop>'
                    '<D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>' % (ref, kind))
    return ('<?xml version="1.0" encoding="utf-8"?><D:multistatus xmlns:D="DAV:">%s</D:multistatus>'
            % ''.join(rows)).encode()
class Handler(ScriptedHandler):
    def begin_body(self, length, first):
        self.send_response(200)
        self.send_header('Content-Length', str(length))
        self.end_headers()
        self.wfile.write(first)
        self.wfile.flush()
    def do_PROPFIND(self):
        self.rfile.read(int(self.headers.get('Content-Length') or 0))
        xml = [('Content-Type', 'application/xml; charset="utf-8"')]
        if self.path == '/odd/': self.answer(207, multistatus(self.server.server_address[1]), xml)
        elif self.path == '/html/': self.answer(207, b'<html><body><p>Files<br></body></html>', [('Content-Type', 'text/html')])
        elif self.path == '/error-document/': self.answer(207, b'<?xml version="1.0"?><D:error xmlns:D="DAV:"/>', xml)
        else: self.answer(404)
    def do_MOVE(self):
        destination = self.headers.get('Destination')
        moves.append(destination)
        if self.path.startswith('/gateway-down/') or destination.startswith('https:'):
            self.answer(502, b'Bad Gateway', [('Content-Type', 'text/plain')])
        else: self.answer(201)
    def do_GET(self):
        if self.path == '/moves':
            self.answer(200, '\n'.join(moves).encode())
            del moves[:]
        elif self.path == '/dropped':
            self.begin_body(100000, b'x' * 1000)
            self.connection.shutdown(socket.SHUT_RDWR)
            self.close_connection = True
        elif self.path == '/stalled':
            self.begin_body(10, b'xx')
            time.sleep(10)
            self.close_connection = True
        elif self.path == '/trickle':
            self.begin_body(8, b'')
            for _ in range(8):
                time.sleep(0.25)
                self.wfile.write(b't')
                self.wfile.flush()
        else: self.answer(404)
)";

// The static starts one server on first use and the tests share it, so its list of moves outlives
// a single test until movesSeen() empties it.
url_test::ScriptedHTTPServer& server() {
    static url_test::ScriptedHTTPServer shared(handlerScript);
    return shared;
}

class TQSDAVReplies_Integration : public testing::Test {
protected:
    void SetUp() override {
        Ref<NSError> error;
        manager = cast<TQSDAVFileManager>(TQSFileManager::fileManagerWithBaseURL_error(server().url("/"), &error));
        // A fatal assertion in SetUp keeps the test body from running with a null manager.
        ASSERT_TRUE(manager);
    }

    // The Destination of each MOVE the server saw since it was last asked, one per line.
    std::string movesSeen() {
        Ref<NSError> error;
        // The server clears its list as it answers, so a second call shows just the moves made
        // since this one. The lines are joined without a final newline: two moves hold one
        // newline.
        Ref<NSData> data = manager->dataWithContentsOfURL_error(server().url("/moves"), &error);
        return data ? std::string(data->view()) : "(unreadable)";
    }

    // A GET through an operation whose requests give up after a second without progress.
    Ref<NSData> getWithIdleTimeOfOneSecond(const char* path, Ref<NSError>* outError) {
        Ref<NSMutableURLRequest> request = manager->requestWithURL(server().url(path), NS("GET"));
        // One second lies between the 0.25 s gaps of "/trickle" and the ten silent seconds of
        // "/stalled", so the two paths fall on opposite sides of the limit.
        request->setTimeoutInterval(1);
        return TQSDAVOperation::initWithFileManager_request_target(manager, request, nullptr)->run(outError);
    }

    // The same address as server().url() gives but with https as its scheme. It serves as a MOVE
    // destination, which the server reads as header text, so no TLS connection is needed.
    std::string httpsURL(const std::string& path) {
        return "https://127.0.0.1:" + std::to_string(server().port()) + path;
    }

    Ref<TQSDAVFileManager> manager;
};

// A null error gives false, so a call that fails without reporting why fails the expectation
// instead of crashing the test.
bool hasCode(NSError* error, NSString* domain, NSInteger code) {
    return error && error->domain()->isEqualToString(domain) && error->code() == code;
}

}  // namespace

TEST_F(TQSDAVReplies_Integration, RetriesAMoveThatAGatewayRefusedOnceOverPlainHTTP) {
    // The source is outside "/gateway-down/", so the destination's scheme alone decides the reply:
    // the https form gets 502, and the repeated request with the http form gets 201. The server
    // must have seen both, in that order.
    Ref<NSURL> httpsDestination = NSURL::URLWithString(NSString::stringWithUTF8String(httpsURL("/retry/b.txt")));
    Ref<NSError> error;
    ASSERT_TRUE(manager->moveURL_toURL_error(server().url("/retry/a.txt"), httpsDestination, &error));
    EXPECT_EQ(movesSeen(), httpsURL("/retry/b.txt") + "\n" + server().url("/retry/b.txt")->absoluteString()->UTF8String());

    // The source of these moves is under "/gateway-down/", which is refused whatever the
    // destination. The number of attempts therefore depends on the manager: two for an https
    // destination, one for a destination that is already plain http.
    struct Case {
        const char* name;
        std::string destination;
        int attempts;
    } cases[] = {
        {"the retry fails too", httpsURL("/gateway-down/b.txt"), 2},
        {"a plain destination is not retried", server().url("/gateway-down/b.txt")->absoluteString()->UTF8String(), 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Cleared so that an error left by the previous case cannot satisfy the check below.
        error = nullptr;
        EXPECT_FALSE(manager->moveURL_toURL_error(server().url("/gateway-down/a.txt"),
                                                  NSURL::URLWithString(NSString::stringWithUTF8String(test.destination)),
                                                  &error));
        EXPECT_TRUE(hasCode(error, TQSDAVHTTPErrorDomain, 502));
        std::string moves = movesSeen();
        // Newlines separate the moves, so one newline means two attempts and none means one.
        // Reading the list above also empties it for the next case.
        EXPECT_EQ(std::count(moves.begin(), moves.end(), '\n') + 1, test.attempts) << moves;
    }
}

TEST_F(TQSDAVReplies_Integration, ListsOnlyWhatLiesInTheFolderOnTheSameServer) {
    Ref<NSError> error;
    // The dropped hrefs cover the folder itself, another host name, port or scheme, paths outside
    // the folder, and climbs written plainly or with escapes. "localhost" is refused although it
    // may reach the same machine, and "/odd-sibling/" shows that sharing the leading text "/odd"
    // is not enough.
    Ref<NSArray> listing = manager->directoryContentsAtURL_havingExtension_options_error(
        server().url("/odd/"), nullptr, TQSDirectoryEnumerationSkipsSubdirectoryDescendants, &error);
    ASSERT_TRUE(listing) << error->description()->UTF8String();
    std::vector<std::string> names;
    for (const id& record : *listing)
        names.push_back(cast<TQSFileInfo>(record.get())->name()->UTF8String());
    // The names keep the order of the reply; sorted, "absolute.txt" would come first.
    EXPECT_EQ(names, (std::vector<std::string>{"kept.txt", "absolute.txt"}));
}

TEST_F(TQSDAVReplies_Integration, RefusesAListingThatIsNotAMultistatusDocument) {
    Ref<NSError> error;
    // The reply has status 207 and is well-formed XML, so only its root element, D:error, tells
    // that it is no listing.
    EXPECT_FALSE(manager->directoryContentsAtURL_havingExtension_options_error(
        server().url("/error-document/"), nullptr, TQSDirectoryEnumerationSkipsSubdirectoryDescendants, &error));
    EXPECT_TRUE(hasCode(error, NSURLErrorDomain, NSURLErrorBadServerResponse));

    // A body that is not XML at all fails with the parser's error.
    error = nullptr;
    // The body's unclosed p and br elements stop an XML parser. This case asks for a single
    // record, so the lookup's handling of a bad body is covered as well as the listing's.
    EXPECT_FALSE(manager->fileInfoAtURL_error(server().url("/html/"), &error));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->domain()->isEqualToString(TQErrorDomain));
}

TEST_F(TQSDAVReplies_Integration, ReportsAConnectionLostMidBody) {
    Ref<NSError> error;
    // The 1000 bytes that did arrive must not be returned as if they were the whole file.
    EXPECT_FALSE(manager->dataWithContentsOfURL_error(server().url("/dropped"), &error));
    EXPECT_TRUE(hasCode(error, NSURLErrorDomain, NSURLErrorNetworkConnectionLost))
        << (error ? error->description()->UTF8String() : "no error");
}

TEST_F(TQSDAVReplies_Integration, TimesOutOnlyWhenNothingMovesForTheIdleTime) {
    Ref<NSError> error;
    // The server holds the rest of the body for ten seconds; closing it would lose the connection.
    EXPECT_FALSE(getWithIdleTimeOfOneSecond("/stalled", &error));
    EXPECT_TRUE(hasCode(error, NSURLErrorDomain, NSURLErrorTimedOut))
        << (error ? error->description()->UTF8String() : "no error");

    // Two seconds of a byte every quarter of a second is slow but never idle.
    error = nullptr;
    // The transfer takes twice the one-second limit, so it would fail if the limit covered the
    // whole request and not each pause.
    Ref<NSData> trickled = getWithIdleTimeOfOneSecond("/trickle", &error);
    ASSERT_TRUE(trickled) << error->description()->UTF8String();
    EXPECT_EQ(trickled->view(), "tttttttt");
}
