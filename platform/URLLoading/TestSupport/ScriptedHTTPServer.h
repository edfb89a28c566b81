#pragma once
// A scripted HTTP server for integration tests: a Python program (standard library only) that
// binds a free loopback port, prints it on its first line and serves until it is stopped. It
// answers what a real server will not produce on demand: odd replies, failures, stalls. The
// test's script defines the request handler, class Handler(ScriptedHandler), whose
// answer(status, body, headers) sends a whole reply over HTTP/1.1; each request runs on a thread
// of its own. The program is a child that ends with the test program; one that does not start
// fails the test loudly.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "platform/Foundation/NSString.h"
#include "platform/Foundation/NSURL.h"

namespace url_test {

class ScriptedHTTPServer {
public:
    explicit ScriptedHTTPServer(const std::string& handlerScript) {
        std::string program = std::string(prelude) + handlerScript + epilogue;
        int output[2];
        if (pipe(output) != 0)
            throw std::runtime_error("no pipe for the scripted server");
        _pid = fork();
        if (_pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            dup2(output[1], STDOUT_FILENO);
            close(output[0]);
            execlp("python3", "python3", "-c", program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(output[1]);
        char line[32] = {};
        FILE* stream = fdopen(output[0], "r");
        bool started = stream && fgets(line, sizeof line, stream);
        if (stream)
            fclose(stream);
        if (!started)
            throw std::runtime_error("the scripted server did not start");
        _port = std::stoi(line);
    }
    ~ScriptedHTTPServer() {
        kill(_pid, SIGTERM);
        waitpid(_pid, nullptr, 0);
    }
    ScriptedHTTPServer(const ScriptedHTTPServer&) = delete;
    ScriptedHTTPServer& operator=(const ScriptedHTTPServer&) = delete;

    int port() const { return _port; }
    // The URL of a path on the server, which starts with "/".
    Ref<NSURL> url(const std::string& path) const {
        return NSURL::URLWithString(
            NSString::stringWithUTF8String("http://127.0.0.1:" + std::to_string(_port) + path));
    }

private:
    static constexpr const char* prelude = R"(
import base64, http.server, socket, time
class ScriptedHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'
    def log_message(self, *args): pass
    def answer(self, status, body=b'', headers=()):
        self.send_response(status)
        for name, value in headers: self.send_header(name, value)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)
)";
    static constexpr const char* epilogue = R"(
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
)";

    pid_t _pid = -1;
    int _port = 0;
};

}  // namespace url_test
