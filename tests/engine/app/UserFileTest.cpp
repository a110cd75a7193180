// Files named on the command line are read only when they are regular files within their limit;
// devices, FIFOs and folders are refused at once.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <sys/stat.h>

#include "engine/app/UserFile.h"
#include "support/TempFolder.h"

namespace {

using engine::UserFile;
namespace fs = std::filesystem;

// Creates one file system entry per row in a temporary folder, reads it with a limit of 16 bytes
// and compares the text, the error and the missing flag. Refused entries must give an empty text
// along with their reason.
TEST(UserFile, ReadsRegularFilesWithinTheLimitAndRefusesEverythingElse) {
    testing_support::TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    constexpr uint64_t LIMIT = 16;
    struct Case {
        const char* name;
        // Called in the loop just before the read, so each entry is made only when its row is
        // reached.
        std::function<fs::path()> make;
        const char* text;  // expected text when read
        const char* error; // expected error when refused
        // True when nothing exists at the path, which includes a path that runs through a plain
        // file as if it were a folder.
        bool missing;
    };
    const Case cases[] = {
        {"a small file", [&] { return folder.write("small", "hello"); }, "hello", "", false},
        {"an empty file", [&] { return folder.write("empty", ""); }, "", "", false},
        {"exactly the limit", [&] { return folder.write("limit", std::string(LIMIT, 'x')); }, "xxxxxxxxxxxxxxxx", "", false},
        {"a link to a file",
         [&] {
             // The link itself is not a regular file, so this row passes only if the check follows
             // it to its target.
             const fs::path target = folder.write("target", "linked");
             fs::create_symlink(target, folder.path() / "link");
             return folder.path() / "link";
         },
         "linked", "", false},
        {"one byte over", [&] { return folder.write("over", std::string(LIMIT + 1, 'x')); }, "", "is larger than 16 bytes",
         false},
        {"nothing there", [&] { return folder.path() / "absent"; }, "", "no such file", true},
        {"below a file", [&] { return folder.write("plain", "x") / "sub"; }, "", "no such file", true},
        {"a folder", [&] { return folder.path(); }, "", "is not a regular file", false},
        {"an endless device", [] { return fs::path("/dev/zero"); }, "", "is not a regular file", false},
        {"a FIFO nobody writes to",
         [&] {
             // A plain open for reading blocks on a FIFO until a writer comes, so a reader that
             // opened it that way would hang the test here.
             const fs::path fifo = folder.path() / "fifo";
             EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
             return fifo;
         },
         "", "is not a regular file", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const engine::UserFileRead read = UserFile::read(c.make(), LIMIT);
        EXPECT_EQ(read.error, c.error);
        EXPECT_EQ(read.text, c.text);
        EXPECT_EQ(read.missing, c.missing);
    }
}

} // namespace
