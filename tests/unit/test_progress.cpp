// The progress file: its reader on sound, damaged and hostile contents, the round trip through a real
// directory, and a directory where nothing can be kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "base/progress.h"

namespace {

struct ParseCase {
    const char* name;
    std::string text;
    int sound;
    int level;
    const char* address;
};

TEST(ProgressParse, SoundAndDamagedFiles)
{
    const ParseCase cases[] = {
        {"whole", "ZORBIX PROGRESS 1\nLEVEL 12\nADDRESS 192.168.0.10\n", 1, 12, "192.168.0.10"},
        {"keys in any order", "ZORBIX PROGRESS 1\nADDRESS 10.0.0.1\nLEVEL 3\n", 1, 3, "10.0.0.1"},
        {"header alone", "ZORBIX PROGRESS 1\n", 1, 1, ""},
        {"empty address", "ZORBIX PROGRESS 1\nLEVEL 2\nADDRESS \n", 1, 2, ""},
        {"largest level", "ZORBIX PROGRESS 1\nLEVEL 9999\n", 1, 9999, ""},
        {"empty file", "", 0, 1, ""},
        {"other header", "ZORBIX PROGRESS 2\nLEVEL 5\n", 0, 1, ""},
        {"no final line feed", "ZORBIX PROGRESS 1\nLEVEL 5", 0, 1, ""},
        {"carriage returns", "ZORBIX PROGRESS 1\r\nLEVEL 5\r\n", 0, 1, ""},
        {"negative level", "ZORBIX PROGRESS 1\nLEVEL -3\n", 0, 1, ""},
        {"plus sign", "ZORBIX PROGRESS 1\nLEVEL +3\n", 0, 1, ""},
        {"level zero", "ZORBIX PROGRESS 1\nLEVEL 0\n", 0, 1, ""},
        {"leading zero", "ZORBIX PROGRESS 1\nLEVEL 07\n", 0, 1, ""},
        {"beyond the last level", "ZORBIX PROGRESS 1\nLEVEL 10000\n", 0, 1, ""},
        {"overflowing level", "ZORBIX PROGRESS 1\nLEVEL 99999999999999999999\n", 0, 1, ""},
        {"level with letters", "ZORBIX PROGRESS 1\nLEVEL 1x\n", 0, 1, ""},
        {"level twice", "ZORBIX PROGRESS 1\nLEVEL 4\nLEVEL 9\n", 0, 1, ""},
        {"address with letters", "ZORBIX PROGRESS 1\nADDRESS example.org\n", 0, 1, ""},
        {"address with a colon", "ZORBIX PROGRESS 1\nADDRESS 1.2.3.4:80\n", 0, 1, ""},
        {"address of 100 characters", "ZORBIX PROGRESS 1\nADDRESS " + std::string(100, '1') + "\n", 0, 1, ""},
        {"address of 16 characters", "ZORBIX PROGRESS 1\nADDRESS 1234567890123456\n", 0, 1, ""},
        {"unknown key", "ZORBIX PROGRESS 1\nSCORE 100\n", 0, 1, ""},
        {"blank line", "ZORBIX PROGRESS 1\n\nLEVEL 2\n", 0, 1, ""},
        {"NUL inside", std::string("ZORBIX PROGRESS 1\nLEVEL 2\0\n", 27), 0, 1, ""},
        {"huge", "ZORBIX PROGRESS 1\n" + std::string(100000, '\n'), 0, 1, ""},
    };
    for (const ParseCase& c : cases) {
        Progress read;
        read.highest_level = 77;
        const char* reason = nullptr;
        EXPECT_EQ(progress_Parse(c.text.data(), c.text.size(), &read, &reason), c.sound) << c.name;
        EXPECT_EQ(read.highest_level, c.level) << c.name;
        EXPECT_STREQ(read.address, c.address) << c.name;
        EXPECT_TRUE(c.sound || (reason != nullptr && reason[0] != '\0')) << c.name;
    }
}

TEST(ProgressParse, FormatReadsBack)
{
    Progress written = {42, "127.0.0.1"};
    char text[PROGRESS_FILE_MAX + 1];
    const int length = progress_Format(&written, text, sizeof text);
    ASSERT_GT(length, 0);
    EXPECT_STREQ(text, "ZORBIX PROGRESS 1\nLEVEL 42\nADDRESS 127.0.0.1\n");
    Progress read;
    ASSERT_EQ(progress_Parse(text, static_cast<std::size_t>(length), &read, nullptr), 1);
    EXPECT_EQ(read.highest_level, 42);
    EXPECT_STREQ(read.address, "127.0.0.1");
    EXPECT_EQ(progress_Format(&written, text, 10), -1) << "a buffer too small is refused";
}

// A fresh directory per test, removed with everything in it afterwards.
class ProgressFile : public ::testing::Test {
  protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/zorbix-progress-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override
    {
        chmod(root.c_str(), 0700);
        std::string command = "chmod -R u+rwx '" + root + "' && rm -rf '" + root + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        progress_UseDirectory(nullptr);
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void Write(const std::string& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string root;
};

TEST_F(ProgressFile, RoundTripThroughMissingDirectories)
{
    const std::string directory = root + "/share/zorbix";
    progress_UseDirectory(directory.c_str());
    EXPECT_EQ(progress.highest_level, 1);
    progress_NoteLevel(2);
    progress_NoteLevel(7);
    progress_NoteLevel(3); // lower than the highest: nothing changes
    progress_NoteAddress("10.1.2.3");
    progress_NoteAddress("not an address");
    EXPECT_FALSE(progress_WriteFailed());
    EXPECT_EQ(Read(directory + "/progress"), "ZORBIX PROGRESS 1\nLEVEL 7\nADDRESS 10.1.2.3\n");

    progress_UseDirectory(nullptr);
    EXPECT_EQ(progress.highest_level, 1);
    progress_UseDirectory(directory.c_str());
    EXPECT_EQ(progress.highest_level, 7);
    EXPECT_STREQ(progress.address, "10.1.2.3");

    // No temporary file is left behind.
    std::string listing;
    const std::string command = "ls -A '" + directory + "'";
    FILE* pipe = popen(command.c_str(), "r");
    char line[256];
    while (pipe != nullptr && std::fgets(line, sizeof line, pipe) != nullptr) {
        listing += line;
    }
    pclose(pipe);
    EXPECT_EQ(listing, "progress\n");
}

TEST_F(ProgressFile, DamagedFileIsIgnoredThenReplaced)
{
    Write(root + "/progress", "ZORBIX PROGRESS 1\nLEVEL -5\n");
    testing::internal::CaptureStderr();
    progress_UseDirectory(root.c_str());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("ignored"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(progress.highest_level, 1);
    progress_NoteLevel(2);
    EXPECT_EQ(Read(root + "/progress"), "ZORBIX PROGRESS 1\nLEVEL 2\nADDRESS \n");
}

TEST_F(ProgressFile, ForeignFilesAreLeftAlone)
{
    Write(root + "/progress", "my own notes, not the game's\n");
    testing::internal::CaptureStderr();
    progress_UseDirectory(root.c_str());
    progress_NoteLevel(5);
    progress_NoteLevel(6); // after a failure nothing more is tried or said
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said; // read, then the one write
    EXPECT_TRUE(progress_WriteFailed());
    EXPECT_EQ(progress.highest_level, 6) << "the game plays on with what it noted";
    EXPECT_EQ(Read(root + "/progress"), "my own notes, not the game's\n");

    // A directory or a link in the file's place: read as nothing, never replaced.
    const std::string other = root + "/other";
    ASSERT_EQ(mkdir(other.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((other + "/progress").c_str(), 0700), 0);
    testing::internal::CaptureStderr();
    progress_UseDirectory(other.c_str());
    progress_NoteLevel(3);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(progress_WriteFailed());

    const std::string linked = root + "/linked";
    ASSERT_EQ(mkdir(linked.c_str(), 0700), 0);
    Write(root + "/target", "ZORBIX PROGRESS 1\nLEVEL 9\n");
    ASSERT_EQ(symlink((root + "/target").c_str(), (linked + "/progress").c_str()), 0);
    testing::internal::CaptureStderr();
    progress_UseDirectory(linked.c_str());
    EXPECT_EQ(progress.highest_level, 1) << "a link is not followed";
    progress_NoteLevel(12);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Read(root + "/target"), "ZORBIX PROGRESS 1\nLEVEL 9\n");
}

TEST_F(ProgressFile, HugeFileIsIgnored)
{
    Write(root + "/progress", "ZORBIX PROGRESS 1\nLEVEL 4\n" + std::string(1 << 20, 'x'));
    testing::internal::CaptureStderr();
    progress_UseDirectory(root.c_str());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("too large"), std::string::npos) << said;
    EXPECT_EQ(progress.highest_level, 1);
}

TEST_F(ProgressFile, UnwritableDirectoryKeepsNothing)
{
    if (geteuid() == 0) {
        // Root writes through permissions: a file in the way of the directory stands for it.
        Write(root + "/blocked", "");
        const std::string inside = root + "/blocked/zorbix";
        testing::internal::CaptureStderr();
        progress_UseDirectory(inside.c_str());
        progress_NoteLevel(4);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_TRUE(progress_WriteFailed());
        EXPECT_EQ(progress.highest_level, 4);
        return;
    }
    ASSERT_EQ(chmod(root.c_str(), 0500), 0);
    testing::internal::CaptureStderr();
    progress_UseDirectory((root + "/zorbix").c_str());
    progress_NoteLevel(4);
    progress_NoteAddress("1.2.3.4");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_TRUE(progress_WriteFailed());
}

TEST_F(ProgressFile, DirectoryFromTheEnvironment)
{
    const char* saved_data = std::getenv("XDG_DATA_HOME");
    const char* saved_home = std::getenv("HOME");
    const std::string keep_data = saved_data ? saved_data : "";
    const std::string keep_home = saved_home ? saved_home : "";

    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    progress_Load();
    EXPECT_EQ(std::string(progress_Directory()), root + "/data/zorbix");

    setenv("XDG_DATA_HOME", "relative/path", 1); // ignored, as the XDG standard says
    setenv("HOME", (root + "/home").c_str(), 1);
    progress_Load();
    EXPECT_EQ(std::string(progress_Directory()), root + "/home/.local/share/zorbix");

    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    progress_Load();
    EXPECT_STREQ(progress_Directory(), "");
    progress_NoteLevel(3); // kept in memory only
    EXPECT_FALSE(progress_WriteFailed());

    saved_data ? setenv("XDG_DATA_HOME", keep_data.c_str(), 1) : unsetenv("XDG_DATA_HOME");
    saved_home ? setenv("HOME", keep_home.c_str(), 1) : unsetenv("HOME");
}

} // namespace
