/*
 * Runs a small fake server for calendar tests and reads back what clients sent it. A test points
 * its client at scriptedServer() or otherScriptedServer(), fetches the noted lines with
 * requestsSeenBy() and takes one apart with SeenRequest. The noted lines bind the two halves: the
 * Python reply() writes five parts joined by " | ", and SeenRequest splits them in that order, so
 * both change together. Notes and stored files live on in the server between tests, so a test
 * drains the notes before the step it wants to watch.
 */
#pragma once
// A scripted CalDAV server for what Radicale will not do on demand: redirects to another server,
// Basic and Digest challenges, slow replies, a scheduling outbox that answers free-busy queries,
// and a plain calendar file with entity tags. It notes every request it answers, one line each,
// and hands the lines over (and forgets them) on "GET /seen"; free-busy questions and slow
// requests add lines of their own.
//
// Paths under "/basic/" and "/digest/" ask for the user's password with that scheme first; the
// rest of the path then decides the reply:
//   /redirect/<status>/<host:port>/<path>  a redirect to http://<host:port>/<path>
//   .../collection/                        a collection whose CTag is "ctag-1"; its resources are stored,
//                                          except that a PUT of refused.ics is forbidden (403)
//   /slow/<name>                           a PUT that takes a fifth of a second, noted as it begins and ends
//   /principals/..., /calendars/bob/...    the principal "bob", his calendar home and his outbox; the
//                                          principal collection refuses a PROPFIND (403), the user
//                                          "broken" fails (500), and the root names bob as the
//                                          current principal whoever asks
//   /ics/<name>                            a calendar file, new files holding the to-dos "a" and "b";
//                                          GET /ics/unavailable.ics fails with 503 and a tag
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/URLLoading/TestSupport/ScriptedHTTPServer.h"

namespace caldav_test {

// The Python text below sets USER and PASSWORD from its own literals and cannot see these
// constants, so a new name or password has to be written in both places.
inline constexpr const char* scriptedUser = "alice";
inline constexpr const char* scriptedPassword = "open sesame";

// The raw literal hands backslashes to Python untouched. handle_any() strips "/basic" or "/digest"
// once the credentials fit, then the first matching branch answers. reply() notes the full path,
// prefix included, so a client that waits for the challenge leaves two lines, "none" with 401 and
// then "basic:alice:open sesame" with the real status. "/seen" calls answer() directly and so is
// not noted. A calendar file starts at version 1: a PUT with If-Match W/"v1" compares as "v1",
// passes and makes it "v2", after which the same tag gets 412.
inline constexpr const char* scriptedCalDAVHandler = R"python(
import gzip, hashlib, re, threading
USER, PASSWORD = 'alice', 'open sesame'
lock = threading.Lock()
seen = []
files = {}
NONCE = 'c2NyaXB0ZWQtbm9uY2U'
def note(line):
    with lock: seen.append(line)
def md5(text): return hashlib.md5(text.encode()).hexdigest()
def digest_fields(value):
    return {key: quoted if quoted else bare
            for key, quoted, bare in re.findall(r'(\w+)=(?:"([^"]*)"|([^,\s]*))', value)}
def todo(uid):
    return ('BEGIN:VTODO\r\nUID:%s\r\nDTSTAMP:20250101T000000Z\r\nSUMMARY:%s\r\nEND:VTODO\r\n' % (uid, uid.upper()))
def calendar_file(uids):
    return ('BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//scripted//EN\r\n' + ''.join(map(todo, uids)) +
            'END:VCALENDAR\r\n').encode()
MULTISTATUS = ('<?xml version="1.0" encoding="utf-8"?><D:multistatus xmlns:D="DAV:" '
               'xmlns:C="urn:ietf:params:xml:ns:caldav" xmlns:CS="http://calendarserver.org/ns/">%s</D:multistatus>')
def response(href, props, status='HTTP/1.1 200 OK'):
    return ('<D:response><D:href>%s</D:href><D:propstat><D:prop>%s</D:prop><D:status>%s</D:status>'
            '</D:propstat></D:response>' % (href, props, status))
class Handler(ScriptedHandler):
    # One handler serves every request of a connection: each request reads its own body first.
    def body(self): return self.request_body
    def credentials(self):
        value = self.headers.get('Authorization') or ''
        if value.startswith('Basic '):
            return 'basic:' + base64.b64decode(value[6:]).decode(errors='replace')
        if value.startswith('Digest '):
            f = digest_fields(value[7:])
            expected = md5(':'.join([md5('%s:%s:%s' % (USER, f.get('realm'), PASSWORD)), f.get('nonce', ''),
                                     f.get('nc', ''), f.get('cnonce', ''), f.get('qop', ''),
                                     md5('%s:%s' % (self.command, f.get('uri')))]))
            return 'digest:' + ('ok' if f.get('username') == USER and f.get('response') == expected else 'bad')
        return 'none' if not value else 'other'
    def reply(self, status, body=b'', headers=()):
        h = self.headers
        note('%s %s | %s | depth=%s type=%s body=%s | if-match=%s if-none-match=%s | %d' % (
            self.command, self.path, self.credentials(), h.get('Depth', '-'), h.get('Content-Type', '-'),
            md5(self.body().decode(errors='replace'))[:10] if self.body() else '-', h.get('If-Match', '-'),
            h.get('If-None-Match', '-'), status))
        self.answer(status, body if self.command != 'HEAD' else b'', headers)
    def handle_any(self):
        self.request_body = self.rfile.read(int(self.headers.get('Content-Length') or 0))
        if self.path == '/seen':
            with lock:
                lines = '\n'.join(seen)
                del seen[:]
            return self.answer(200, lines.encode())
        path = self.path
        if path.startswith('/basic/'):
            path = path[len('/basic'):]
            if self.credentials() != 'basic:%s:%s' % (USER, PASSWORD):
                return self.reply(401, b'who are you?', [('WWW-Authenticate', 'Basic realm="scripted"')])
        elif path.startswith('/digest/'):
            path = path[len('/digest'):]
            if self.credentials() != 'digest:ok':
                return self.reply(401, b'who are you?', [('WWW-Authenticate',
                    'Digest realm="scripted digest", qop="auth", algorithm=MD5, nonce="%s"' % NONCE)])
        redirect = re.match(r'^/redirect/(\d+)/([^/]+)(/.*)$', path)
        if redirect:
            return self.reply(int(redirect.group(1)), b'',
                              [('Location', 'http://%s%s' % (redirect.group(2), redirect.group(3)))])
        if path.startswith('/slow/'):
            note('begin ' + path)
            time.sleep(0.2)
            note('end ' + path)
            return self.reply(201, b'', [('ETag', '"e-%s"' % path[len('/slow/'):])])
        if path.endswith('/collection/') and self.command == 'PROPFIND':
            return self.reply(207, (MULTISTATUS % response(self.path, '<CS:getctag>ctag-1</CS:getctag>')).encode(),
                              [('Content-Type', 'application/xml')])
        if '/collection/' in path and self.command == 'PUT' and path.endswith('/refused.ics'):
            return self.reply(403, b'not in this collection')
        if '/collection/' in path and self.command in ('PUT', 'DELETE'):
            return self.reply(204 if self.command == 'DELETE' else 201, b'', [('ETag', '"e1"')])
        if path == '/' and self.command == 'PROPFIND':
            return self.reply(207, (MULTISTATUS % response(path,
                '<D:current-user-principal><D:href>/principals/bob/</D:href></D:current-user-principal>')).encode(),
                [('Content-Type', 'application/xml; charset=utf-8')])
        if path.startswith('/principals/') or path.startswith('/calendars/bob/'):
            return self.principal(path)
        if path.startswith('/ics/'):
            return self.calendar_file(path)
        self.reply(404)
    def principal(self, path):
        xml = [('Content-Type', 'application/xml; charset=utf-8')]
        if path == '/principals/users/bob' and self.command == 'PROPFIND':
            return self.reply(207, (MULTISTATUS % response(path,
                '<D:current-user-principal><D:href>/principals/bob/</D:href></D:current-user-principal>')).encode(), xml)
        if path == '/principals/' and self.command == 'PROPFIND':
            return self.reply(403, b'no listing of principals')
        if path == '/principals/users/broken' and self.command == 'PROPFIND':
            return self.reply(500, b'broken')
        if path == '/principals/bob/' and self.command == 'PROPFIND':
            return self.reply(207, (MULTISTATUS % response(path,
                '<D:displayname>Bob</D:displayname>'
                '<C:calendar-user-address-set><D:href>mailto:bob@example.org</D:href>'
                '<D:href>urn:uuid:bob-1</D:href></C:calendar-user-address-set>'
                '<C:calendar-home-set><D:href>/calendars/bob/</D:href></C:calendar-home-set>'
                '<C:schedule-outbox-URL><D:href>/calendars/bob/outbox</D:href></C:schedule-outbox-URL>')).encode(), xml)
        if path == '/calendars/bob/' and self.command == 'PROPFIND':
            calendar = '<D:resourcetype><D:collection/><C:calendar/></D:resourcetype><D:displayname>%s</D:displayname>'
            return self.reply(207, (MULTISTATUS % (
                response(path, '<D:resourcetype><D:collection/></D:resourcetype>') +
                response(path + 'work/', calendar % 'Work') +
                response('http://elsewhere.invalid/calendars/bob/stolen/', calendar % 'Stolen'))).encode(), xml)
        if path == '/calendars/bob/outbox/' and self.command == 'POST':
            return self.free_busy()
        self.reply(404)
    def free_busy(self):
        lines = dict(line.split(':', 1) for line in self.body().decode().split('\n') if ':' in line)
        note('free-busy originator=%s recipient=%s accept-encoding=%s method=%s organizer=%s attendee=%s '
             'start=%s end=%s' % (self.headers.get('Originator'), self.headers.get('Recipient'),
                                  self.headers.get('Accept-Encoding'), lines.get('METHOD'), lines.get('ORGANIZER'),
                                  lines.get('ATTENDEE'), lines.get('DTSTART'), lines.get('DTEND')))
        if self.headers.get('Recipient') == 'mailto:carol@example.org':
            result = ('<C:request-status>2.0;Success</C:request-status><C:calendar-data>BEGIN:VCALENDAR\r\n'
                      'VERSION:2.0\r\nMETHOD:REPLY\r\nBEGIN:VFREEBUSY\r\n'
                      'FREEBUSY;FBTYPE=BUSY:20250105T090000Z/PT1H,20250105T140000Z/20250105T150000Z\r\n'
                      'FREEBUSY;FBTYPE=BUSY-TENTATIVE:20250105T160000Z/PT30M\r\n'
                      'END:VFREEBUSY\r\nEND:VCALENDAR\r\n</C:calendar-data>')
        else:
            result = '<C:request-status>3.7;Invalid calendar user</C:request-status>'
        body = ('<?xml version="1.0" encoding="utf-8"?><C:schedule-response xmlns:D="DAV:" '
                'xmlns:C="urn:ietf:params:xml:ns:caldav"><C:response><C:recipient><D:href>%s</D:href>'
                '</C:recipient>%s</C:response></C:schedule-response>' % (self.headers.get('Recipient'), result))
        self.reply(200, gzip.compress(body.encode()), [('Content-Type', 'application/xml'),
                                                       ('Content-Encoding', 'gzip')])
    def calendar_file(self, path):
        with lock:
            version, text = files.setdefault(path, (1, calendar_file(['a', 'b'])))
        tag = '"v%d"' % version
        # The server hands out weak tags and accepts them either way in conditions.
        strong = lambda value: value[2:] if value and value.startswith('W/') else value
        if self.command == 'HEAD':
            return self.reply(200, b'', [('ETag', 'W/' + tag)])
        if self.command == 'GET':
            if path.endswith('/unavailable.ics'):
                return self.reply(503, b'try later', [('ETag', 'W/"v9"')])
            if strong(self.headers.get('If-None-Match')) == tag:
                return self.reply(304, b'', [('ETag', 'W/' + tag)])
            return self.reply(200, text, [('ETag', 'W/' + tag), ('Content-Type', 'text/calendar')])
        if self.command == 'PUT':
            condition = self.headers.get('If-Match')
            if condition is not None and strong(condition) != tag:
                return self.reply(412, b'changed meanwhile')
            with lock: files[path] = (version + 1, self.body())
            return self.reply(204)
        self.reply(405)
    do_GET = do_HEAD = do_PUT = do_POST = do_DELETE = do_PROPFIND = do_REPORT = handle_any
)python";

// A noted request line in its fields: method and path, credentials ("none", "basic:<user>:<password>",
// "digest:ok" or "digest:bad"), content headers and body digest, conditions, status.
struct SeenRequest {
    // An absent header is noted as "-", so a plain GET has the content "depth=- type=- body=-" and
    // the conditions "if-match=- if-none-match=-". The body part is the first ten hex digits of an
    // MD5, enough to compare two uploads. The status stays text: compare it with "201", not with a
    // number.
    std::string request, credentials, content, conditions, status;

    // Takes lines without separators too: "begin /slow/a" goes whole into request and the other
    // four fields stay empty. A test that wants a status therefore picks its line by the request
    // first.
    explicit SeenRequest(const std::string& line) {
        // The order is that in which reply() writes the parts; a part added there needs its field
        // at the same place here.
        std::string* fields[] = {&request, &credentials, &content, &conditions, &status};
        size_t start = 0;
        for (std::string* field : fields) {
            // For "GET /ics/a.ics | none | ..." the first separator is at 14, so request takes
            // characters 0 to 13 and the next search starts at 17, where "none" begins.
            size_t end = line.find(" | ", start);
            *field = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
            // The last part has no separator after it and runs to the end of the line; a shorter
            // line stops here early.
            if (end == std::string::npos)
                break;
            // Skips the three characters of " | ". The separator was found whole, so start is at
            // most the line's length and substr cannot throw.
            start = end + 3;
        }
    }
};

// The lines the server noted since it was last asked, asked over a plain connection of its own.
inline std::vector<std::string> requestsSeenBy(const url_test::ScriptedHTTPServer& server) {
    // The server empties its list before it answers, so the lines come once: a second call returns
    // only what was noted in between, and a reply lost on the way takes its lines with it. Without
    // a socket the descriptor is -1, connect fails on it, and the placeholder line is returned.
    int socketDescriptor = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(server.port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    if (connect(socketDescriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // The loop below reads until the server closes, so the request says HTTP/1.0 and asks for
        // no keep-alive; on a connection held open, recv would go on waiting after the whole reply
        // had come.
        const std::string request = "GET /seen HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
        // SIGPIPE that would end the test process. A short send counts as a failure too.
        if (send(socketDescriptor, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
            char buffer[4096];
            // recv gives 0 at the server's close and -1 on an error, and both end the loop. A
            // reply may come in several pieces, hence the appending.
            for (ssize_t length; (length = recv(socketDescriptor, buffer, sizeof buffer, 0)) > 0;)
                reply.append(buffer, static_cast<size_t>(length));
        }
    }
    close(socketDescriptor);
    size_t bodyStart = reply.find("\r\n\r\n");
    // The placeholder keeps "no answer from the server" apart from "nothing was noted", which
    // gives an empty vector. A test that expects no requests therefore fails when the server is
    // down.
    if (bodyStart == std::string::npos)
        return {"<no reply from the scripted server>"};
    std::vector<std::string> lines;
    std::istringstream body(reply.substr(bodyStart + 4));
    // The server joins the lines with \n and puts none at the end; getline still delivers the last
    // one. With nothing noted the body is empty and the first getline fails.
    for (std::string line; std::getline(body, line);)
        lines.push_back(line);
    return lines;
}

// The scripted server every calendar test shares, and a second one that stands for another host.
inline url_test::ScriptedHTTPServer& scriptedServer() {
    // Started on the first call and kept until the process ends; the function is inline, so all
    // source files share this one object. Calendar files written by one test are still there for
    // the next, so a test that counts on version 1 or on the first to-dos needs a file name of its
    // own.
    static url_test::ScriptedHTTPServer server(scriptedCalDAVHandler);
    return server;
}
inline url_test::ScriptedHTTPServer& otherScriptedServer() {
    static url_test::ScriptedHTTPServer server(scriptedCalDAVHandler);
    return server;
}

}  // namespace caldav_test
