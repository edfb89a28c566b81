#pragma once
// Devices of a multi-process sync test: each is a document folder and an application container
// of its own, edited and synced by xml_sync_device processes (one per command). Every save a
// device acknowledges and every join is kept in an archive, so that an outside oracle can replay
// the whole history after compactions have deleted parts of it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "sync/XMLSync/TestSupport/DeviceServer.h"

extern char** environ;

namespace sync_test {

namespace fs = std::filesystem;

// Debian's interpreter, which the install script brings, rather than whatever wrapper stands
// first on the PATH: a schedule runs it many times.
inline std::string python() { return "/usr/bin/python3"; }

inline std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs a command through the shell, answering its exit status (-1 when it did not exit) and what
// it printed on both outputs.
inline DeviceRun runCommand(const std::string& command) {
    DeviceRun run;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << command;
        return run;
    }
    std::array<char, 4096> buffer;
    size_t read;
    while ((read = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.output.append(buffer.data(), read);
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

inline const std::regex& transactionNamePattern() {
    static const std::regex pattern("^(\\d{14})=([A-Za-z0-9_+-]+)\\+([A-Za-z0-9_-]+)\\.zip$");
    return pattern;
}

// The destination identifier of a transaction file name; empty for any other name.
inline std::string destinationOf(const std::string& name) {
    std::smatch match;
    return std::regex_match(name, match, transactionNamePattern()) ? match[3].str() : std::string();
}

inline std::set<std::string> transactionNamesIn(const fs::path& folder) {
    std::set<std::string> names;
    if (fs::exists(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            if (!destinationOf(entry.path().filename().string()).empty())
                names.insert(entry.path().filename().string());
    return names;
}

class SyncDeviceProcesses {
public:
    explicit SyncDeviceProcesses(const std::string& prefix) : _base(prefix) { fs::create_directories(archive()); }

    fs::path folder(const std::string& device) const { return fs::path(_base.path(device)) / "document"; }
    fs::path home(const std::string& device) const { return fs::path(_base.path(device)) / "home"; }
    fs::path archive() const { return fs::path(_base.path("archive")); }
    std::string path(const std::string& name) const { return _base.path(name); }

    // The root every device shares: the two contexts and the two containers that edits use.
    void writeRoot(const std::string& device) {
        fs::create_directories(folder(device));
        std::string elements;
        for (const char* context : {"c0", "c1"})
            elements += std::string("<context id=\"") + context + "\"><name>" + context + "</name></context>";
        for (const char* container : {"p0", "p1"})
            elements += std::string("<task id=\"") + container + "\"><name>" + container + "</name></task>";
        writeTransaction(folder(device) / rootName(), elements);
        fs::copy_file(folder(device) / rootName(), archive() / rootName(), fs::copy_options::skip_existing);
    }
    static std::string rootName() { return "00000000000000=ROOT+r0.zip"; }

    // One command of one device's process; extra is put before the program (a wrapper such as
    // strace, or environment settings).
    DeviceRun run(const std::string& device, const std::string& arguments, const std::string& extra = "") {
        fs::create_directories(home(device));
        DeviceRun result = runCommand("VORNIX_HOME=" + shellQuoted(home(device).string()) + " " + extra + " " +
                                      XML_SYNC_DEVICE + " " + device + " " + shellQuoted(folder(device).string()) +
                                      " " + arguments);
        keep(device, result);
        return result;
    }

    // One command of the device's long-lived process (started on first use).
    DeviceRun serve(const std::string& device, const std::string& command) {
        start(device, command);
        return finish(device);
    }
    // The same in two halves: commands started on several devices run at the same time.
    void start(const std::string& device, const std::string& command) {
        auto& server = _servers[device];
        if (!server) {
            fs::create_directories(home(device));
            server = std::make_unique<DeviceServer>(
                std::vector<std::string>{"/usr/bin/env", "VORNIX_HOME=" + home(device).string(), XML_SYNC_DEVICE,
                                         device, folder(device).string(), "serve"},
                _base.path(device + ".log"));
        }
        server->send(command);
    }
    DeviceRun finish(const std::string& device) {
        DeviceRun result = _servers[device]->receive();
        keep(device, result);
        return result;
    }
    // What the device's processes logged.
    std::string log(const std::string& device) const {
        std::ifstream file(_base.path(device + ".log"));
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }

    DeviceRun edit(const std::string& device, unsigned seed, int saves) {
        return run(device, "edit " + std::to_string(seed) + " " + std::to_string(saves));
    }
    DeviceRun sync(const std::string& device, const std::string& url, const std::string& extra = "") {
        return run(device, "sync " + shellQuoted(url), extra);
    }

    const std::vector<std::string>& acknowledgedSaves() const { return _saves; }
    const std::set<std::string>& compactedNames() const { return _compacted; }
    std::string cachePath(const std::string& device) const {
        auto found = _caches.find(device);
        return found == _caches.end() ? std::string() : found->second;
    }

    // Every transaction file of the device's folder that is not in the archive yet: saves, the
    // copies of others' saves, joins. A root written by a compaction stands for others and is not
    // kept.
    void archiveFolder(const std::string& device) {
        for (const std::string& name : transactionNamesIn(folder(device)))
            if (!name.starts_with("00000000000000=") || name == rootName())
                fs::copy_file(folder(device) / name, archive() / name, fs::copy_options::skip_existing);
    }

private:
    static void writeTransaction(const fs::path& path, const std::string& elements) {
        std::string command =
            python() + " -c 'import sys,zipfile; z=zipfile.ZipFile(sys.argv[1],\"w\",zipfile.ZIP_DEFLATED); "
            "z.writestr(\"contents.xml\", sys.argv[2]); z.close()' " +
            shellQuoted(path.string()) + " " +
            shellQuoted("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<vornix "
                        "xmlns=\"http://www.tarvelworks.com/namespace/Vornix/v1\">" +
                        elements + "</vornix>");
        ASSERT_EQ(runCommand(command).status, 0);
    }

    void keep(const std::string& device, const DeviceRun& result) {
        for (const std::string& saved : result.lines("saved"))
            _saves.push_back(saved);
        for (const std::string& cache : result.lines("cache"))
            _caches[device] = cache;
        // A join that a compaction replaced before it was archived: it carries no changes, only
        // the history's shape, so an empty transaction of its name stands for it. Roots that
        // compactions wrote stand for history the archive holds.
        for (const std::string& compaction : result.lines("compacted")) {
            std::istringstream names(compaction);
            std::string name;
            names >> name;
            while (names >> name) {
                _compacted.insert(name);
                if (!fs::exists(archive() / name) && !name.starts_with("00000000000000="))
                    writeTransaction(archive() / name, "");
            }
        }
        archiveFolder(device);
    }

    vorn_test::TemporaryFolder _base;
    std::map<std::string, std::unique_ptr<DeviceServer>> _servers;
    std::vector<std::string> _saves;
    std::set<std::string> _compacted;
    std::map<std::string, std::string> _caches;
};

}  // namespace sync_test
