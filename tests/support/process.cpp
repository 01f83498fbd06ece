// Child processes for the end-to-end tests.
#include "tests/support/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

// Spawns a child, collects what it writes through pump, and watches or holds its main thread with
// ptrace and /proc. start opens the pipe ends kept in the child struct; read_until, send, finish
// and next_stop all pump while they wait, so a child blocked on a full pipe can move on.
// hold_after_write seizes the thread, hold_at_next_call needs it stopped already, and
// release_main_thread detaches it. finish comes last, as it reaps the child and closes its input.
extern char** environ;

namespace {

long now_ms() {
    timespec t;
    // The monotonic clock keeps deadlines right when the wall clock is set.
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000L + t.tv_nsec / 1000000;
}

// Moves what the child has written into c, waiting at most wait_ms; returns
// false once both of its output pipes are at their end.
bool pump(child& c, int wait_ms) {
    // poll skips a negative descriptor and leaves its revents at 0, so an end that is already
    // closed can stay in the array.
    pollfd fds[2] = {{c.out, POLLIN, 0}, {c.err, POLLIN, 0}};
    if (c.out < 0 && c.err < 0) return false;
    // A timeout and a failed poll both count as still open; callers keep their own deadlines.
    if (poll(fds, 2, wait_ms) <= 0) return true;
    int* ends[2] = {&c.out, &c.err};
    std::string* texts[2] = {&c.output, &c.errors};
    for (int i = 0; i < 2; i++) {
        // After a hangup the pipe may still hold bytes, so it is read until read itself reports
        // the end.
        if (*ends[i] < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char buf[65536];
        ssize_t n = read(*ends[i], buf, sizeof buf);
        if (n > 0) {
            // Filler lies ahead of the child's own bytes and may span several reads. With room 100
            // it is 3996 bytes: a first read of 4096 drops 3996 and keeps 100.
            size_t skip = i == 0 && c.filler > 0 ? std::min(c.filler, (size_t)n) : 0;
            c.filler -= skip;
            texts[i]->append(buf + skip, (size_t)n - skip);
        } else {
            close(*ends[i]);
            *ends[i] = -1;
        }
    }
    // True even if this call closed the last pipe; the next call returns false.
    return true;
}

}  // namespace

child start(const std::string& path, const std::vector<std::string>& args, input in,
            const std::vector<std::string>& env, const output& to) {
    int out[2], err[2], inp[2] = {-1, -1};
    // Close-on-exec leaves the child only the copies dup2 makes. If it inherited the write end of
    // its own input, it would never see that input end.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return {};
    bool piped = in == input::pipe || in == input::nonblocking_pipe;
    if (piped && pipe2(inp, O_CLOEXEC) != 0) return {};
    // The flag belongs to the open pipe end, so the child sees it through its descriptor 0 too;
    // the write end is separate.
    if (in == input::nonblocking_pipe) fcntl(inp[0], F_SETFL, O_NONBLOCK);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (in == input::closed) posix_spawn_file_actions_addclose(&fa, 0);
    if (in == input::dev_null) posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    if (piped) posix_spawn_file_actions_adddup2(&fa, inp[0], 0);
    size_t filler = 0;
    if (to.to == output::pipe && to.room >= 0) {
        const int pipe_size = 4096;
        fcntl(out[1], F_SETPIPE_SZ, pipe_size);
        // room must be at most 4096, as a negative difference would wrap in size_t. The filler is
        // written before the spawn, so it precedes all the child writes.
        filler = (size_t)(pipe_size - to.room);
        std::string fill(filler, '#');
        if (write(out[1], fill.data(), fill.size()) != (ssize_t)fill.size()) return {};
    }
    if (to.to == output::pipe) posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    if (to.to == output::file)
        posix_spawn_file_actions_addopen(&fa, 1, to.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    if (to.to == output::closed) posix_spawn_file_actions_addclose(&fa, 1);
    posix_spawn_file_actions_adddup2(&fa, err[1], 2);

    std::vector<std::string> removed = {"DISPLAY", "WAYLAND_DISPLAY"}, envs;
    // "LANG=C" and "-LANG" both put LANG on the list; only the first is added back below.
    for (const std::string& e : env)  // each entry replaces or removes the variable
        removed.push_back(e[0] == '-' ? e.substr(1) : e.substr(0, e.find('=')));
    for (char** e = environ; *e; e++) {
        std::string entry = *e;
        bool keep = true;
        // The "=" keeps DISPLAY from also matching a longer name such as DISPLAY_NUMBER.
        for (const std::string& name : removed) keep = keep && entry.rfind(name + "=", 0) != 0;
        if (keep) envs.push_back(entry);
    }
    for (const std::string& e : env)
        if (e[0] != '-') envs.push_back(e);
    std::vector<char*> envp, argv;
    // These pointers lead into the strings of envs, so they are taken only once envs is complete;
    // growing it later could leave them dangling.
    for (auto& e : envs) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    argv.push_back(const_cast<char*>(path.c_str()));
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // The child starts with SIGPIPE at its default, as from a shell.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    // An ignored signal stays ignored across exec, and send ignores SIGPIPE in this process, so a
    // later child would inherit that without this reset.
    posix_spawnattr_setsigdefault(&attr, &pipe_signal);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

    child c;
    if (posix_spawn(&c.pid, path.c_str(), &fa, &attr, argv.data(), envp.data()) != 0) c.pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    // While this process held the write ends, pump would never see the end of the child's output.
    close(out[1]);
    close(err[1]);
    c.out = out[0];
    c.err = err[0];
    c.filler = filler;
    if (piped) {
        close(inp[0]);
        c.in = inp[1];
        // Non-blocking, so a write larger than the pipe's free space cannot hang send while the
        // child waits for its output to be read.
        fcntl(c.in, F_SETFL, O_NONBLOCK);
    }
    return c;
}

namespace {

// Reads the child's output until the stream it keeps in (output or errors)
// contains text; false after timeout_ms.
bool read_stream_until(child& c, std::string child::*stream, const std::string& text,
                       int timeout_ms) {
    long end = now_ms() + timeout_ms;
    // The search covers everything collected so far: text that arrived earlier matches at once,
    // and text split between two reads is still found.
    while ((c.*stream).find(text) == std::string::npos) {
        long left = end - now_ms();
        if (left <= 0 || !pump(c, (int)left)) return (c.*stream).find(text) != std::string::npos;
    }
    return true;
}

}  // namespace

bool read_until(child& c, const std::string& text, int timeout_ms) {
    return read_stream_until(c, &child::output, text, timeout_ms);
}

bool read_errors_until(child& c, const std::string& text, int timeout_ms) {
    return read_stream_until(c, &child::errors, text, timeout_ms);
}

void send(child& c, const std::string& text) {
    signal(SIGPIPE, SIG_IGN);  // a child that is gone already reads nothing
    size_t done = 0;
    while (done < text.size()) {
        pollfd fd = {c.in, POLLOUT, 0};
        // With no wait here, the waiting happens in pump, where output that arrives is taken at
        // once.
        if (poll(&fd, 1, 0) <= 0) {  // the child is not reading yet: mind its output
            pump(c, 10);
            continue;
        }
        // On the write end of a pipe, POLLERR means that no reader is left.
        if (fd.revents & (POLLERR | POLLHUP)) break;
        ssize_t n = write(c.in, text.data() + done, text.size() - done);
        if (n < 0 && errno == EAGAIN) continue;
        if (n <= 0) break;
        // A non-blocking write may take only part of the text; the next round goes on from there.
        done += (size_t)n;
    }
}

void close_input(child& c) {
    if (c.in >= 0) close(c.in);
    c.in = -1;
}

void close_output(child& c) {
    if (c.out >= 0) close(c.out);
    c.out = -1;
}

int finish(child& c, int timeout_ms, bool stalled) {
    int out = c.out;
    // Hiding the descriptor makes pump pass over standard output while it still drains standard
    // error.
    if (stalled) c.out = -1;
    long end = now_ms() + timeout_ms;
    int status = -1;
    for (;;) {
        pid_t r = waitpid(c.pid, &status, WNOHANG);
        if (r == c.pid) break;
        long left = end - now_ms();
        if (left <= 0) {
            kill(c.pid, SIGKILL);
            waitpid(c.pid, &status, 0);
            // The kill's own status is discarded, so a timeout is not mistaken for a child that
            // died of a signal.
            status = -1;
            break;
        }
        // Once both pipes are closed pump returns at once, and the short sleep keeps the loop from
        // spinning. Waits of at most 20 ms let the exit be noticed soon.
        if (!pump(c, left < 20 ? (int)left : 20)) usleep(1000);
    }
    if (stalled) c.out = out;
    // The pipes can still hold output after the exit, so they are read to their end, a stalled
    // standard output included.
    while (pump(c, 100)) {
    }
    close_input(c);
    return status;
}

namespace {

// Waits for the held main thread's next stop, reading the output meanwhile;
// its wait status, or -1 when it ended or after the deadline.
int next_stop(child& c, long end) {
    for (;;) {
        int status;
        pid_t r = waitpid(c.pid, &status, __WALL | WNOHANG);
        if (r == c.pid) return WIFSTOPPED(status) ? status : -1;
        // This also covers a failed waitpid, which returns -1.
        if (r != 0 || now_ms() > end) return -1;
        pump(c, 1);
    }
}

// Whether the write the stopped thread is entering is to fd of a text that
// starts with text.
bool writes(const child& c, const __ptrace_syscall_info& call, int fd, const std::string& text) {
    // The third argument is the length; a write shorter than text cannot start with it.
    if (call.entry.nr != SYS_write || (int)call.entry.args[0] != fd ||
        call.entry.args[2] < text.size())
        return false;
    std::string start(text.size(), '\0');
    iovec local = {&start[0], start.size()};
    iovec remote = {(void*)call.entry.args[1], start.size()};
    // Copies the start of the buffer out of the child's memory; a partial copy counts as no match.
    return process_vm_readv(c.pid, &local, 1, &remote, 1, 0) == (ssize_t)start.size() &&
           start == text;
}

}  // namespace

bool hold_after_write(child& c, int fd, const std::string& text, int timeout_ms) {
    long end = now_ms() + timeout_ms;
    // PTRACE_SEIZE does not stop the thread, hence the interrupt after it. TRACESYSGOOD adds 0x80
    // to the signal of system call stops, which tells them from a real SIGTRAP.
    if (ptrace(PTRACE_SEIZE, c.pid, 0, PTRACE_O_TRACESYSGOOD) != 0 ||
        ptrace(PTRACE_INTERRUPT, c.pid, 0, 0) != 0)
        return false;
    // Kept from the entry stop to the exit stop, because the exit record holds the result but not
    // the arguments.
    bool in_the_write = false;
    for (;;) {
        int status = next_stop(c, end);
        if (status < 0) return false;
        int signal = 0;
        if (WSTOPSIG(status) == (SIGTRAP | 0x80)) {
            __ptrace_syscall_info call;
            ptrace(PTRACE_GET_SYSCALL_INFO, c.pid, sizeof call, &call);
            if (call.op == PTRACE_SYSCALL_INFO_ENTRY) in_the_write = writes(c, call, fd, text);
            if (call.op == PTRACE_SYSCALL_INFO_EXIT && in_the_write) return true;
        } else if (status >> 16 != PTRACE_EVENT_STOP) {
            signal = WSTOPSIG(status);  // a signal for the thread: it gets it
        }
        // Runs on to the next system call entry or exit; on success the function returns before
        // this, leaving the thread stopped.
        ptrace(PTRACE_SYSCALL, c.pid, 0, signal);
    }
}

namespace {

// Where the function named symbol starts in the running program: its
// address in the file, plus where the file is loaded when it is position
// independent; 0 when not found.
unsigned long address_of(const child& c, const std::string& program, const std::string& symbol) {
    unsigned long offset = 0;
    if (FILE* nm = popen(("nm '" + program + "'").c_str(), "r")) {
        char line[512], type[8], name[400];
        unsigned long value;
        // Undefined symbols have no address in nm's output, so their lines do not give three
        // fields and are passed over.
        while (std::fgets(line, sizeof line, nm))
            if (std::sscanf(line, "%lx %7s %399s", &value, type, name) == 3 && name == symbol)
                offset = value;
        pclose(nm);
    }
    char elf[18] = {};
    std::ifstream(program, std::ios::binary).read(elf, sizeof elf);
    // Byte 16 of an ELF file begins its type, and 3 is ET_DYN, whose addresses are relative to
    // where it is loaded.
    if (offset == 0 || elf[16] != 3) return offset;  // not position independent: as it is
    // The program's first mapping, from the start of its file (the
    // sanitizers map memory of their own below it).
    char* real = realpath(program.c_str(), nullptr);
    // The maps file lists resolved paths, so a path through a symbolic link would match none of
    // them.
    std::string file = real ? real : program;
    std::free(real);
    std::ifstream maps("/proc/" + std::to_string(c.pid) + "/maps");
    std::string line;
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string range, mode, from, device, inode, path;
        // Anonymous mappings have no path and fail the extraction. strtoul stops at the hyphen of
        // the range: a start of 0x555555554000 and an offset of 0x1234 give 0x555555555234.
        if (fields >> range >> mode >> from >> device >> inode >> path && path == file &&
            std::strtoul(from.c_str(), nullptr, 16) == 0)
            return std::strtoul(range.c_str(), nullptr, 16) + offset;
    }
    return 0;
}

}  // namespace

bool hold_at_next_call(child& c, const std::string& program, const std::string& symbol,
                       int timeout_ms) {
#if defined(__x86_64__) || defined(__i386__)
    const unsigned long breakpoint = 0xCC, mask = 0xFF;  // int3
#elif defined(__aarch64__)
    const unsigned long breakpoint = 0xD4200000, mask = 0xFFFFFFFF;  // brk #0
#else
    return false;
#endif
    unsigned long at = address_of(c, program, symbol);
    if (at == 0) return false;
    // PTRACE_PEEKTEXT returns the word itself, and -1 can be a valid word, so only errno tells a
    // failure.
    errno = 0;
    long word = ptrace(PTRACE_PEEKTEXT, c.pid, at, 0);
    if (errno != 0) return false;
    // Only the bytes under the mask change: on x86-64, 0x1122334455667788 becomes
    // 0x11223344556677CC.
    long with_breakpoint = (long)(((unsigned long)word & ~mask) | breakpoint);
    if (ptrace(PTRACE_POKETEXT, c.pid, at, with_breakpoint) != 0 ||
        ptrace(PTRACE_CONT, c.pid, 0, 0) != 0)
        return false;
    long end = now_ms() + timeout_ms;
    for (;;) {
        int status = next_stop(c, end);
        if (status < 0) return false;
        if (WSTOPSIG(status) == SIGTRAP) break;
        // A stop with event bits carries no signal to pass on; other signals are delivered as the
        // thread continues.
        ptrace(PTRACE_CONT, c.pid, 0, status >> 16 ? 0 : WSTOPSIG(status));
    }
    // Restores the instruction but does not move the program counter, which on x86 is already past
    // the int3.
    ptrace(PTRACE_POKETEXT, c.pid, at, word);
    return true;
}

void release_main_thread(child& c) { ptrace(PTRACE_DETACH, c.pid, 0, 0); }

bool wait_until_blocked(const child& c, long nr, int fd, int timeout_ms) {
    std::string file =
        "/proc/" + std::to_string(c.pid) + "/task/" + std::to_string(c.pid) + "/syscall";
    long end = now_ms() + timeout_ms;
    do {
        std::ifstream f(file);
        long number = -1;
        std::string first_argument;
        // The file gives the call's number, then its arguments in hexadecimal. For a thread that
        // is not blocked it says "running", which fails to parse as a number.
        if (f >> number >> first_argument && number == nr &&
            (fd < 0 || std::strtol(first_argument.c_str(), nullptr, 16) == fd))
            return true;
        usleep(5000);
    } while (now_ms() < end);
    return false;
}

bool wait_until_other_thread_blocked(const child& c, long nr, int timeout_ms) {
    std::string tasks = "/proc/" + std::to_string(c.pid) + "/task";
    long end = now_ms() + timeout_ms;
    do {
        if (DIR* d = opendir(tasks.c_str())) {
            bool found = false;
            while (dirent* t = readdir(d)) {
                // The main thread's id equals the process id, so this leaves the other threads.
                if (t->d_name[0] == '.' || std::atoi(t->d_name) == c.pid) continue;
                std::ifstream f(tasks + "/" + t->d_name + "/syscall");
                long number = -1;
                // Only noted here, so that the directory is closed before returning.
                if (f >> number && number == nr) found = true;
            }
            closedir(d);
            if (found) return true;
        }
        usleep(5000);
    } while (now_ms() < end);
    return false;
}

// Status 0x0300 gives 3; a death by SIGKILL gives -1.
int exit_code(int status) { return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

std::string transcript(const std::string& program) {
    std::ifstream f(std::string(SOURCE_DIR) + "/tests/transcripts/" + program + ".txt",
                    std::ios::binary);
    // A file that cannot be opened gives an empty string, not an error.
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string program_path(const std::string& program) {
    return std::string(PROGRAM_DIR) + "/" + program;
}
