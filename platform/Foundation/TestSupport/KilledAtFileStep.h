#pragma once
// Crash tests for code that changes files: runs an operation in a forked child and kills the
// child when it is about to make its n-th change to the file system (an open for writing, a
// flush, rename, link, unlink, truncation or permission change), so a test can check what a crash at
// each step leaves behind. The child is traced with ptrace and stops only at those system calls,
// which a seccomp filter hands to the tracer. Reads and the writes of bytes into an open file are
// no steps: a crash before one of them leaves what a crash before the next step would, give or
// take bytes in a file that is not yet in place (and the sanitizers write to pipes of their own).
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace vorn_test {

// Traces the calls that change files; an open traces only when it may write or create.
inline std::vector<sock_filter> fileChangeFilter() {
    const long calls[] = {
        SYS_fsync,    SYS_fdatasync, SYS_renameat,  SYS_renameat2, SYS_linkat,          SYS_unlinkat, SYS_fchmod,
        SYS_fchmodat, SYS_mkdirat,   SYS_ftruncate, SYS_truncate,  SYS_copy_file_range, SYS_sendfile,
#ifdef SYS_open
        SYS_open,     SYS_creat,     SYS_rename,    SYS_link,      SYS_unlink,          SYS_chmod,    SYS_mkdir,
#endif
    };
    const __u8 count = sizeof calls / sizeof calls[0];
    const __u32 writingFlags = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC;
    std::vector<sock_filter> filter = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 0, 2),
        // The low word of the flags argument (little-endian machines).
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, writingFlags, static_cast<__u8>(count + 1), count),
    };
    for (__u8 i = 0; i < count; ++i)
        filter.push_back(
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<__u32>(calls[i]), static_cast<__u8>(count - i), 0));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE));
    return filter;
}

// Runs the operation in a child and kills it on entry to its step-th file-system change (counted
// from 0). Answers true when the child finished, with exit status 0, before that step. Throws when
// the child cannot be traced: a crash test must not pass without crashing anything.
inline bool finishesBeforeFileStep(int step, const std::function<void()>& operation) {
    std::vector<sock_filter> filter = fileChangeFilter();
    pid_t child = fork();
    if (child == 0) {
        sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0 || prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
            prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            _exit(77);
        raise(SIGSTOP);
        operation();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFSTOPPED(status) ||
        ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESECCOMP | PTRACE_O_EXITKILL) != 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        throw std::runtime_error("the crash test cannot trace its child (ptrace or seccomp refused)");
    }
    for (int reached = 0;;) {
        ptrace(PTRACE_CONT, child, nullptr, nullptr);
        waitpid(child, &status, 0);
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                throw std::runtime_error("the operation under test failed in the crash test's child");
            return true;
        }
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_SECCOMP << 8)) && reached++ == step)
            break;
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return false;
}

}  // namespace vorn_test
