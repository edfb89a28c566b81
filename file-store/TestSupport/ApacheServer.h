/*
 * Sets up a throwaway httpd in a fresh folder under /tmp and hands out its URLs, ports and files.
 * The constructor does the work in a fixed order: folders, ports, password and configuration
 * files, ownership, certificates, start, then a wait until the three ports accept. The hash
 * helpers produce the password forms the two authentication modules read. Later steps use paths
 * and ports set by earlier ones, so the order matters. The destructor reverses it: stop, wait for
 * the pid file to go, delete the folder.
 */
#pragma once
// A private Apache httpd with WebDAV for integration tests: its own configuration, folder and
// free loopback ports (plain and TLS with a self-signed certificate, and a second TLS port serving
// the same folder with another self-signed certificate), Basic and Digest areas, a permanent
// redirect of a folder, and a log of the requests. Made once per test program; stopped when the
// program ends. Starting it fails the test loudly rather than skipping it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include <openssl/evp.h>
#include <openssl/md5.h>

#include "platform/Foundation/TestSupport/LoopbackPorts.h"

namespace dav_test {

using loopback::freeLoopbackPort;
using loopback::portAccepts;

// Writes the high half of a byte first and keeps leading zeros, so 0x0a gives "0a" and the 16
// bytes of an MD5 give 32 characters.
inline std::string hex(const unsigned char* bytes, size_t length) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t index = 0; index < length; ++index) {
        text += digits[bytes[index] >> 4];
        text += digits[bytes[index] & 15];
    }
    return text;
}

inline std::string md5Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    return hex(digest, length);
}

// The 20 bytes of a SHA-1 encode to 28 characters plus a terminating zero, which fits the 64-byte
// buffer and lets it be returned as a C string.
inline std::string sha1Base64(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha1(), nullptr);
    unsigned char encoded[64] = {};
    EVP_EncodeBlock(encoded, digest, static_cast<int>(length));
    return reinterpret_cast<char*>(encoded);
}

// The command goes through the shell, which is why redirections work and why the paths put into it
// must hold no spaces or quotes. Any status but 0 throws.
inline void run(const std::string& command) {
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("failed: " + command);
}

class ApacheServer {
public:
    // Both password files are written from this pair, so the Basic and the Digest area take the
    // same login.
    static constexpr const char* user = "sync";
    static constexpr const char* password = "s3cret";

    // The server is made on the first call. If the constructor throws, the static stays unmade and
    // the next call tries again.
    static ApacheServer& shared() {
        static ApacheServer server;
        return server;
    }

    int port() const { return _port; }
    int tlsPort() const { return _tlsPort; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(_port) + path; }
    std::string tlsURL(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(_tlsPort) + path;
    }
    int otherTLSPort() const { return _otherTLSPort; }
    // The PEM certificates of the TLS port and of the other one.
    std::filesystem::path certificate() const { return _folder / "cert.pem"; }
    std::filesystem::path otherCertificate() const { return _folder / "other-cert.pem"; }
    // One line per request answered: "USER STATUS METHOD PATH BYTES-RECEIVED", "-" for no user.
    std::filesystem::path accessLog() const { return _folder / "access.log"; }
    // The served folder, where tests put and look at files directly.
    const std::filesystem::path& root() const { return _root; }

    ~ApacheServer() {
        std::system(("/usr/sbin/apache2 -f " + _config.string() + " -k stop >/dev/null 2>&1").c_str());
        // The stop command can return while the server is still shutting down, and httpd removes
        // its pid file on the way out. The wait is at most 100 times 50 ms, or 5 seconds.
        for (int attempt = 0; attempt < 100 && std::filesystem::exists(_folder / "httpd.pid"); ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(_folder, ignored);
    }

private:
    ApacheServer() {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/vornix-apache-XXXXXX";
        if (!mkdtemp(pattern))
            throw std::runtime_error("no folder for Apache");
        _folder = pattern;
        // mkdtemp makes the folder with mode 0700. The workers run as www-data and must pass
        // through it to reach the served folder and the lock folder.
        chmod(pattern, 0755);
        _root = _folder / "dav";
        std::filesystem::create_directories(_root / "basic");
        std::filesystem::create_directories(_root / "digest");
        std::filesystem::create_directories(_folder / "lock");
        // The ports have to be known before writeFiles, which puts them into the configuration.
        _port = freeLoopbackPort();
        _tlsPort = freeLoopbackPort();
        _otherTLSPort = freeLoopbackPort();
        writeFiles();
        // WebDAV uploads and the lock database are written by the www-data workers, so they must
        // own both folders. Giving files to another user needs root rights; without them the
        // constructor throws here.
        run("chown -R www-data:www-data " + _root.string() + " " + (_folder / "lock").string());
        // With -nodes the key is stored without a passphrase, so the server can start without
        // asking for one.
        run("openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=localhost -days 2 -keyout " +
            (_folder / "key.pem").string() + " -out " + (_folder / "cert.pem").string() + " >/dev/null 2>&1");
        run("openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=localhost -days 2 -keyout " +
            (_folder / "other-key.pem").string() + " -out " + otherCertificate().string() + " >/dev/null 2>&1");
        // Must name the same file that writeFiles wrote; the start here and the stop in the
        // destructor both pass it to httpd.
        _config = _folder / "httpd.conf";
        run("/usr/sbin/apache2 -f " + _config.string() + " -k start");
        // The start command may return before the ports listen, so all three are polled, up to 200
        // times with 25 ms between.
        auto accepting = [this] { return portAccepts(_port) && portAccepts(_tlsPort) && portAccepts(_otherTLSPort); };
        for (int attempt = 0; attempt < 200 && !accepting(); ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        if (!accepting())
            throw std::runtime_error("Apache did not start; see " + (_folder / "error.log").string());
    }

    void writeFiles() {
        std::ofstream(_folder / "basic-users") << user << ":{SHA}" << sha1Base64(password) << "\n";
        // The hash covers user, realm and password, so the realm here must match the AuthName of
        // the /digest location exactly or no Digest login succeeds.
        std::ofstream(_folder / "digest-users")
            << user << ":digest area:" << md5Hex(std::string(user) + ":digest area:" + password) << "\n";
        const std::string modules = "/usr/lib/apache2/modules/";
        std::ofstream config(_folder / "httpd.conf");
        // One short name yields both the symbol and the file: "dav" gives "dav_module" and
        // "mod_dav.so".
        for (const char* module : {"mpm_event", "authz_core", "authn_core", "authz_user", "auth_basic", "auth_digest",
                                   "authn_file", "dav", "dav_fs", "dav_lock", "alias", "ssl", "socache_shmcb"})
            config << "LoadModule " << module << "_module " << modules << "mod_" << module << ".so\n";
        // The Location sections are merged after the Directory section, so their "Require
        // valid-user" overrides "Require all granted" under /basic and /digest. The redirect works
        // on the prefix: /moved/a.txt leads to /a.txt.
        config << "ServerName 127.0.0.1\n"
               << "ServerRoot " << _folder.string() << "\n"
               << "PidFile " << (_folder / "httpd.pid").string() << "\n"
               << "ErrorLog " << (_folder / "error.log").string() << "\n"
               << "LogFormat \"%u %>s %m %U %I\" requests\n"
               << "CustomLog " << accessLog().string() << " requests\n"
               << "Mutex file:" << _folder.string() << "\n"
               << "User www-data\nGroup www-data\n"
               << "Listen 127.0.0.1:" << _port << "\n"
               << "Listen 127.0.0.1:" << _tlsPort << "\n"
               << "Listen 127.0.0.1:" << _otherTLSPort << "\n"
               << "DocumentRoot " << _root.string() << "\n"
               << "DavLockDB " << (_folder / "lock" / "DavLock").string() << "\n"
               << "Redirect permanent /moved/ /\n"
               << "<Directory " << _root.string() << ">\n  Dav On\n  Require all granted\n</Directory>\n"
               << "<Location /basic>\n  AuthType Basic\n  AuthName \"basic area\"\n  AuthBasicProvider file\n"
               << "  AuthUserFile " << (_folder / "basic-users").string() << "\n  Require valid-user\n</Location>\n"
               << "<Location /digest>\n  AuthType Digest\n  AuthName \"digest area\"\n  AuthDigestProvider file\n"
               << "  AuthUserFile " << (_folder / "digest-users").string() << "\n  Require valid-user\n</Location>\n"
               << "<VirtualHost 127.0.0.1:" << _tlsPort << ">\n  SSLEngine on\n"
               << "  SSLCertificateFile " << (_folder / "cert.pem").string() << "\n"
               << "  SSLCertificateKeyFile " << (_folder / "key.pem").string() << "\n</VirtualHost>\n"
               << "<VirtualHost 127.0.0.1:" << _otherTLSPort << ">\n  SSLEngine on\n"
               << "  SSLCertificateFile " << otherCertificate().string() << "\n"
               << "  SSLCertificateKeyFile " << (_folder / "other-key.pem").string() << "\n</VirtualHost>\n";
    }

    // Parent of everything the server uses, the served folder included, so removing it clears up
    // all of it.
    std::filesystem::path _folder;
    std::filesystem::path _root;
    std::filesystem::path _config;
    int _port = 0;
    int _tlsPort = 0;
    int _otherTLSPort = 0;
};

}  // namespace dav_test
