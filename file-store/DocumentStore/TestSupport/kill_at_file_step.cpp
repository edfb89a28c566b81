// Runs a program and kills it with SIGKILL on entry to its STEP-th change to the file system
// (counted from 0 over all of its threads), so a crash test can see what a crash at each step
// leaves behind. The changes are those of KilledAtFileStep.h, which a seccomp filter hands to
// this tracer; every thread the program starts is traced from its start.
//
//   kill_at_file_step STEP PROGRAM ARGUMENT...
//
// Exits 0 when the program finished with status 0 before the step, 9 when it was killed at the
// step, and 2 when the program failed or could not be traced (a crash test must not pass
// without crashing anything). With STEP -1 the program runs to its end and the number of steps
// it took is printed.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/Foundation/TestSupport/KilledAtFileStep.h"

namespace {

int fail(const char* why) {
    std::fprintf(stderr, "kill_at_file_step: %s\n", why);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return fail("usage: kill_at_file_step STEP PROGRAM ARGUMENT...");
    long step = std::strtol(argv[1], nullptr, 10);
    std::vector<sock_filter> filter = vorn_test::fileChangeFilter();
    pid_t child = fork();
    if (child == 0) {
        sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0 || prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
            _exit(77);
        raise(SIGSTOP);
        // The filter goes on last: the tracer is set up to take what it hands over.
        if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            _exit(77);
        execv(argv[2], argv + 2);
        _exit(77);
    }
    int status = 0;
    waitpid(child, &status, 0);
    const long options = PTRACE_O_TRACESECCOMP | PTRACE_O_EXITKILL | PTRACE_O_TRACECLONE | PTRACE_O_TRACEEXEC;
    if (!WIFSTOPPED(status) || ptrace(PTRACE_SETOPTIONS, child, nullptr, options) != 0) {
        kill(child, SIGKILL);
        return fail("the program cannot be traced (ptrace refused)");
    }
    long reached = 0;
    pid_t stopped = child;
    int forward = 0;
    for (;;) {
        ptrace(PTRACE_CONT, stopped, nullptr, forward);
        forward = 0;
        stopped = waitpid(-1, &status, __WALL);
        if (stopped < 0)
            return fail("lost the program");
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            // A thread that ends needs no continuing; the program ends with its first thread.
            if (stopped != child)
                continue;
            if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
                return fail("the program cannot be traced (seccomp or exec refused)");
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                return fail("the program failed");
            if (step < 0)
                std::printf("%ld\n", reached);
            return 0;
        }
        int event = status >> 16;
        if (event == PTRACE_EVENT_SECCOMP) {
            if (reached++ == step) {
                kill(child, SIGKILL);
                while (waitpid(-1, &status, __WALL) > 0) {
                }
                return 9;
            }
        } else if (event == 0 && WSTOPSIG(status) != SIGTRAP && WSTOPSIG(status) != SIGSTOP) {
            // A signal for the program: deliver it.
            forward = WSTOPSIG(status);
        }
    }
}
