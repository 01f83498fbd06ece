// The PNG file the window's S key writes: whole, or none at all with the
// reason, whichever of opening, writing and closing the file fails.
#include "graphics/picture/png.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A small picture of one colour: its PNG is a few hundred bytes, which the C
// library keeps in its buffer until the file is closed.
const int width = 64, height = 48;
const std::vector<uint32_t> plain(width* height, 0x202020);

long file_size(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (long)st.st_size : -1;
}

// write_png in a child process under a file-size limit (none: -1), so that
// the limit binds nothing else; the child exits 0 on success, else 1, and
// writes the reason to why_path.
bool write_limited(const std::string& path, long limit, std::string* why) {
    std::string why_path = testing::TempDir() + "png-why-" + std::to_string(getpid());
    pid_t pid = fork();
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);  // past the limit a write fails, as the programs have it
        if (limit >= 0) {
            rlimit r = {(rlim_t)limit, (rlim_t)limit};
            setrlimit(RLIMIT_FSIZE, &r);
        }
        char reason[200] = "";
        bool ok = write_png(path.c_str(), plain.data(), width, height, reason, sizeof reason);
        if (FILE* f = std::fopen(why_path.c_str(), "w")) {  // a few bytes: within any limit here
            std::fputs(reason, f);
            std::fclose(f);
        }
        _exit(ok ? 0 : 1);
    }
    int status = -1;
    waitpid(pid, &status, 0);
    char reason[200] = "";
    if (FILE* f = std::fopen(why_path.c_str(), "r")) {
        if (!std::fgets(reason, sizeof reason, f)) reason[0] = 0;
        std::fclose(f);
    }
    std::remove(why_path.c_str());
    *why = reason;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(Png, IsWrittenWholeOrNotAtAllWithItsReason) {
    std::string dir = testing::TempDir() + "png-" + std::to_string(getpid());
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    std::string path = dir + "/picture.png";
    std::string why;
    ASSERT_TRUE(write_limited(path, -1, &why)) << why;
    long size = file_size(path);
    ASSERT_GT(size, 8);
    ASSERT_LT(size, 4096) << "the case needs a PNG that fits the C library's buffer";
    std::remove(path.c_str());

    const struct {
        const char* name;
        std::string path;
        long limit;
        std::string why;
    } cases[] = {
        // only opening fails
        {"a folder that takes no file", dir + "/no-such-folder/picture.png", -1,
         "No such file or directory"},
        // opening and writing into the buffer succeed; only the close, which
        // writes the buffer out, fails
        {"a size limit just under the file's size", path, size - 1, "File too large"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(write_limited(c.path, c.limit, &why)) << c.name;
        EXPECT_EQ(why, c.why) << c.name;
        EXPECT_EQ(file_size(c.path), -1) << c.name << ": no torn file is left";
    }
    rmdir(dir.c_str());
}

}  // namespace
