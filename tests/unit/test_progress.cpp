// The progress file: its reader on sound, damaged and hostile contents, the round trip of every line
// kind through a real directory, an old file upgraded, a newer one left alone, two games saving in turn,
// a save tried again after a failure, leftover temporary files, and a directory where nothing is kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "base/progress.h"

namespace {

// Each case is one input to progress_Parse and what should come out. Fields the file does not set
// valid values for keep their defaults: level 1 and an empty address.
struct ParseCase {
    const char* name;
    std::string text;
    int ours;    // progress_Parse's answer
    int damaged; // lines ignored
    // This is the expected highest_level. It is 1 whenever no valid LEVEL line was read.
    int level;
    const char* address;
};

// This is the header of the older file version. A file with it is read, then rewritten with V2 on
// the next save, as OldFileIsReadAndUpgraded shows.
const std::string V1 = "ZORBIX PROGRESS 1\n";
const std::string V2 = "ZORBIX PROGRESS 2\n";

TEST(ProgressParse, FilesAndDamagedLines)
{
    // An empty file, a wrong or unterminated header, or too much text is refused whole (answer 0),
    // and nothing is counted as damaged. Otherwise each bad line is counted and skipped while the
    // others are still read. An unknown key counts as damaged in version 2 but not in a newer
    // version. The NUL case gives an explicit length of 39 bytes, so the NUL and the ADDRESS line
    // after it reach the parser.
    const ParseCase cases[] = {
        {"version 1", V1 + "LEVEL 12\nADDRESS 192.168.0.10\n", 1, 0, 12, "192.168.0.10"},
        {"keys in any order", V2 + "ADDRESS 10.0.0.1\nLEVEL 3\n", 1, 0, 3, "10.0.0.1"},
        {"header alone", V2, 1, 0, 1, ""},
        {"empty address", V1 + "LEVEL 2\nADDRESS \n", 1, 0, 2, ""},
        {"largest level", V1 + "LEVEL 9999\n", 1, 0, 9999, ""},
        {"empty file", "", 0, 0, 1, ""},
        {"other header", "ZORBIX SAVE 2\nLEVEL 5\n", 0, 0, 1, ""},
        {"version zero", "ZORBIX PROGRESS 0\nLEVEL 5\n", 0, 0, 1, ""},
        {"header without line feed", "ZORBIX PROGRESS 1", 0, 0, 1, ""},
        {"no final line feed", V1 + "LEVEL 5\nADDRESS 1.2.3.4", 1, 1, 5, ""},
        {"carriage returns", V1 + "LEVEL 5\r\n", 1, 1, 1, ""},
        {"negative level", V1 + "LEVEL -3\nADDRESS 1.1.1.1\n", 1, 1, 1, "1.1.1.1"},
        {"plus sign", V1 + "LEVEL +3\n", 1, 1, 1, ""},
        {"level zero", V1 + "LEVEL 0\n", 1, 1, 1, ""},
        {"leading zero", V1 + "LEVEL 07\n", 1, 1, 1, ""},
        {"beyond the last level", V1 + "LEVEL 10000\n", 1, 1, 1, ""},
        {"overflowing level", V1 + "LEVEL 99999999999999999999\n", 1, 1, 1, ""},
        {"level with letters", V1 + "LEVEL 1x\n", 1, 1, 1, ""},
        {"level twice: the first kept", V1 + "LEVEL 4\nLEVEL 9\n", 1, 1, 4, ""},
        {"address with letters", V1 + "ADDRESS example.org\n", 1, 1, 1, ""},
        {"address with a colon", V1 + "ADDRESS 1.2.3.4:80\n", 1, 1, 1, ""},
        {"address of 100 characters", V1 + "ADDRESS " + std::string(100, '1') + "\n", 1, 1, 1, ""},
        {"address of 16 characters", V1 + "ADDRESS 1234567890123456\n", 1, 1, 1, ""},
        {"unknown key in version 2", V2 + "SCORE 100\nLEVEL 6\n", 1, 1, 6, ""},
        {"unknown key of a newer version", "ZORBIX PROGRESS 3\nTROPHY gold\nLEVEL 6\n", 1, 0, 6, ""},
        {"blank line", V1 + "\nLEVEL 2\n", 1, 1, 2, ""},
        {"NUL inside a line", std::string("ZORBIX PROGRESS 1\nLEVEL 2\0\nADDRESS 1.2\n", 39), 1, 1, 1, "1.2"},
        {"two spaces", V2 + "BEST  1 10 3 4\n", 1, 1, 1, ""},
        {"stars out of range", V2 + "BEST 1 10 4 4\n", 1, 1, 1, ""},
        {"no shots", V2 + "BEST 1 10 3 0\n", 1, 1, 1, ""},
        {"best beyond the kept levels", V2 + "BEST 1001 10 3 4\n", 1, 1, 1, ""},
        {"lower-case letters", V2 + "HIGH 100 3 abc 2026-12-15\n", 1, 1, 1, ""},
        {"four letters", V2 + "HIGH 100 3 ABCD 2026-12-15\n", 1, 1, 1, ""},
        {"month 13", V2 + "HIGH 100 3 ABC 2026-13-15\n", 1, 1, 1, ""},
        {"unknown strength", V2 + "RECORD hard 1 1\n", 1, 1, 1, ""},
        {"record twice", V2 + "RECORD easy 1 1\nRECORD easy 2 2\n", 1, 1, 1, ""},
        {"sound 2", V2 + "SOUND 2\n", 1, 1, 1, ""},
        {"a level name with a slash", V2 + "MINE ../x.txt 10 1 3\n", 1, 1, 1, ""},
        {"a hidden level name", V2 + "MINE .x 10 1 3\n", 1, 1, 1, ""},
        {"huge", V1 + std::string(100000, '\n'), 0, 0, 1, ""},
    };
    for (const ParseCase& c : cases) {
        Progress read;
        // 77 is a marker. Every case expects 1 or the file's level, so progress_Parse must
        // overwrite the whole structure even when it refuses the text.
        read.highest_level = 77;
        const char* reason = nullptr;
        EXPECT_EQ(progress_Parse(c.text.data(), c.text.size(), &read, &reason), c.ours) << c.name;
        EXPECT_EQ(read.damaged_lines, c.damaged) << c.name;
        EXPECT_EQ(read.highest_level, c.level) << c.name;
        EXPECT_STREQ(read.address, c.address) << c.name;
        // A non-empty reason is required whenever the file is refused or a line was damaged. A
        // clean read may leave the reason null.
        EXPECT_TRUE((c.ours && c.damaged == 0) || (reason != nullptr && reason[0] != '\0')) << c.name;
    }
}

// Every line kind, written and read back; repeated BEST and MINE lines keep the better of each part.
const std::string EVERY_LINE = V2 + "LEVEL 42\nADDRESS 127.0.0.1\nSOUND 0\nMUSIC 1\n"
                                    "RECORD easy 4 1\nRECORD medium 0 3\nRECORD crazy 1 9\n"
                                    "BEST 1 2150 3 4\nBEST 100 90 1 40\n"
                                    "HIGH 15320 12 ZRB 2026-12-15\nHIGH 900 2 AAA 2025-01-31\n"
                                    "MINE my-level.txt 900 2 8\n";

TEST(ProgressParse, EveryLineKindReadsBack)
{
    static Progress read;
    ASSERT_EQ(progress_Parse(EVERY_LINE.data(), EVERY_LINE.size(), &read, nullptr), 1);
    EXPECT_EQ(read.damaged_lines, 0);
    EXPECT_EQ(read.sound, 0);
    EXPECT_EQ(read.music, 1);
    EXPECT_EQ(read.records[PROGRESS_EASY].wins, 4);
    EXPECT_EQ(read.records[PROGRESS_CRAZY].losses, 9);
    EXPECT_EQ(read.bests[1].score, 2150);
    EXPECT_EQ(read.bests[100].shots, 40);
    // Level 2 has no BEST line, so its stars stay 0.
    EXPECT_EQ(read.bests[2].stars, 0);
    ASSERT_EQ(read.high_count, 2);
    EXPECT_STREQ(read.highs[0].letters, "ZRB");
    EXPECT_STREQ(read.highs[1].date, "2025-01-31");
    ASSERT_EQ(read.mine_count, 1);
    EXPECT_STREQ(read.mines[0].name, "my-level.txt");

    // This is room for the largest file plus a terminating NUL.
    static char text[PROGRESS_FILE_MAX + 1];
    const int length = progress_Format(&read, text, sizeof text);
    ASSERT_GT(length, 0);
    // Formatting gives back the input byte for byte, so the line order written is the order used
    // in EVERY_LINE.
    EXPECT_EQ(std::string(text), EVERY_LINE);
    EXPECT_EQ(progress_Format(&read, text, 40), -1) << "a buffer too small is refused";

    // For level 5, score 100 beats 80, stars 3 beat 2, and shots 9 beat 11 because fewer is
    // better. The kept best mixes both lines, and MINE works the same way: score 5, shots 20.
    const std::string twice = V2 + "BEST 5 100 2 9\nBEST 5 80 3 11\nMINE a 1 1 30\nMINE a 5 1 20\n";
    ASSERT_EQ(progress_Parse(twice.data(), twice.size(), &read, nullptr), 1);
    EXPECT_EQ(read.bests[5].score, 100);
    EXPECT_EQ(read.bests[5].stars, 3);
    EXPECT_EQ(read.bests[5].shots, 9);
    EXPECT_EQ(read.mines[0].best.score, 5);
    EXPECT_EQ(read.mines[0].best.shots, 20);
}

TEST(ProgressParse, HighScoreTableKeepsTheTenBest)
{
    std::string text = V2;
    // There are fourteen scores from 100 to 1400. The ten highest are kept from first to last, so
    // 1400 leads and 500 ends the table.
    for (int i = 1; i <= 14; i++) {
        text += "HIGH " + std::to_string(i * 100) + " 1 ABC 2026-12-15\n";
    }
    static Progress read;
    ASSERT_EQ(progress_Parse(text.data(), text.size(), &read, nullptr), 1);
    ASSERT_EQ(read.high_count, PROGRESS_HIGH_COUNT);
    EXPECT_EQ(read.highs[0].score, 1400);
    EXPECT_EQ(read.highs[9].score, 500);
}

class ProgressFile : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // mkdtemp replaces the trailing XXXXXX with a unique name and creates the directory with
        // mode 0700.
        char pattern[] = "/tmp/zorbix-progress-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override
    {
        // Some tests make root read-only. Write access comes back first so that the recursive
        // removal can succeed inside it.
        chmod(root.c_str(), 0700);
        std::string command = "chmod -R u+rwx '" + root + "' && rm -rf '" + root + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        // This detaches the module from the removed directory, so the next test does not start
        // with one.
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
        // The temporary stream is flushed and closed at the end of the statement, before any later
        // read.
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string root;
};

std::string ListDirectory(const std::string& directory)
{
    std::string listing;
    // ls -A lists dot files but not . and .., one name per line in sorted order. Expected listings
    // are therefore written sorted.
    const std::string command = "ls -A '" + directory + "'";
    FILE* pipe = popen(command.c_str(), "r");
    char line[256];
    while (pipe != nullptr && std::fgets(line, sizeof line, pipe) != nullptr) {
        listing += line;
    }
    pclose(pipe);
    return listing;
}

TEST_F(ProgressFile, RoundTripOfEveryNote)
{
    const std::string directory = root + "/share/zorbix";
    // The directory does not exist yet. The first save must create it, its parent included.
    progress_UseDirectory(directory.c_str());
    EXPECT_EQ(progress.highest_level, 1);
    EXPECT_EQ(progress.sound, 1);
    progress_NoteLevel(2);
    progress_NoteLevel(7);
    progress_NoteLevel(3); // lower than the highest: nothing changes
    progress_NoteAddress("10.1.2.3");
    // Text that is not an address is refused, and the previous address stays.
    progress_NoteAddress("not an address");
    progress_NoteSound(0);
    progress_NoteMusic(0);
    // Results are noted by strength and win flag: one easy win here and two crazy losses below, as
    // read back later.
    progress_NoteResult(1, 1);
    progress_NoteResult(3, 0);
    progress_NoteResult(3, 0);
    EXPECT_EQ(progress_NoteBest(4, 1000, 2, 9), 1);
    EXPECT_EQ(progress_NoteBest(4, 900, 1, 12), 0) << "no part better";
    // A best counts as better when any part improves. 800/3/7 improves stars and shots over
    // 1000/2/9, so the kept best is score 1000, stars 3, shots 7.
    EXPECT_EQ(progress_NoteBest(4, 800, 3, 7), 1);
    EXPECT_EQ(progress_HighRank(500), 0);
    EXPECT_EQ(progress_NoteHigh(500, 3, "ZOE"), 0);
    // 700 takes place 0 and moves 500 to place 1. A score of 600 would then rank 1, between them.
    EXPECT_EQ(progress_NoteHigh(700, 5, "MAX"), 0);
    EXPECT_EQ(progress_NoteHigh(600, 5, "abc"), -1) << "letters A-Z only";
    EXPECT_EQ(progress_HighRank(600), 1);
    EXPECT_EQ(progress_NoteMine("mine-1.txt", 300, 1, 20), 1);
    // A name that reaches outside the directory is refused.
    EXPECT_EQ(progress_NoteMine("../escape", 300, 1, 20), 0);
    EXPECT_FALSE(progress_WriteFailed());

    // Detaching resets everything to defaults. Attaching again reads back only what the notes
    // above saved to the file.
    progress_UseDirectory(nullptr);
    EXPECT_EQ(progress.highest_level, 1);
    progress_UseDirectory(directory.c_str());
    EXPECT_EQ(progress.highest_level, 7);
    EXPECT_STREQ(progress.address, "10.1.2.3");
    EXPECT_EQ(progress.sound, 0);
    EXPECT_EQ(progress.music, 0);
    EXPECT_EQ(progress.records[PROGRESS_EASY].wins, 1);
    EXPECT_EQ(progress.records[PROGRESS_CRAZY].losses, 2);
    const ProgressBest* best = progress_Best(4);
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(best->score, 1000);
    EXPECT_EQ(best->stars, 3);
    EXPECT_EQ(best->shots, 7);
    ASSERT_EQ(progress.high_count, 2);
    EXPECT_STREQ(progress.highs[0].letters, "MAX");
    EXPECT_EQ(progress.highs[1].level, 3);
    // The date is written as ten characters, in the same form as in the file's HIGH lines.
    EXPECT_EQ(std::strlen(progress.highs[0].date), 10u);
    ASSERT_NE(progress_Mine("mine-1.txt"), nullptr);
    EXPECT_EQ(progress_Mine("mine-1.txt")->shots, 20);
    EXPECT_EQ(progress_Mine("other.txt"), nullptr);
    EXPECT_EQ(ListDirectory(directory), "progress\n") << "no temporary file is left behind";
}

TEST_F(ProgressFile, OldFileIsReadAndUpgraded)
{
    Write(root + "/progress", "ZORBIX PROGRESS 1\nLEVEL 12\nADDRESS 192.168.0.10\n");
    progress_UseDirectory(root.c_str());
    EXPECT_EQ(progress.highest_level, 12);
    // A version 1 file is not damaged, so no notice is pending.
    EXPECT_EQ(progress_TakeNotice(), nullptr);
    progress_NoteBest(1, 50, 1, 9);
    // The first save rewrites the whole file as version 2 and fills in defaults for every field
    // the old file lacked.
    EXPECT_EQ(Read(root + "/progress"), V2 + "LEVEL 12\nADDRESS 192.168.0.10\nSOUND 1\nMUSIC 1\n"
                                             "RECORD easy 0 0\nRECORD medium 0 0\nRECORD crazy 0 0\n"
                                             "BEST 1 50 1 9\n");
}

TEST_F(ProgressFile, DamagedLineIsIgnoredOnceAndDropped)
{
    Write(root + "/progress", V2 + "LEVEL -5\nBEST 3 100 2 6\n");
    testing::internal::CaptureStderr();
    progress_UseDirectory(root.c_str());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("bad LEVEL line"), std::string::npos) << said;
    // The damaged line is reported once, at load time, as a single line on stderr.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_STREQ(progress_TakeNotice(), "BAD SAVE!");
    EXPECT_EQ(progress_TakeNotice(), nullptr) << "said once";
    EXPECT_EQ(progress.highest_level, 1);
    EXPECT_EQ(progress_Best(3)->score, 100) << "the rest is read";
    // Any save writes the file again without the damaged line.
    progress_NoteLevel(2);
    const std::string written = Read(root + "/progress");
    EXPECT_EQ(written.find("-5"), std::string::npos) << written;
    EXPECT_NE(written.find("BEST 3 100 2 6\n"), std::string::npos) << written;
}

TEST_F(ProgressFile, NewerFileIsReadButNeverReplaced)
{
    const std::string newer = "ZORBIX PROGRESS 3\nLEVEL 30\nTROPHY gold\nBEST 2 10 3 3\n";
    Write(root + "/progress", newer);
    testing::internal::CaptureStderr();
    progress_UseDirectory(root.c_str());
    progress_NoteLevel(31);
    progress_NoteBest(5, 10, 1, 20);
    const std::string said = testing::internal::GetCapturedStderr();
    // Two notes tried to save, yet the refusal is said only once.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("newer version"), std::string::npos) << said;
    EXPECT_STREQ(progress_TakeNotice(), "NOT SAVED");
    EXPECT_EQ(progress.highest_level, 31) << "the game plays on with what it noted";
    EXPECT_EQ(Read(root + "/progress"), newer);

    // A newer game saves while this one runs: this one stops saving too.
    Write(root + "/progress", V2 + "LEVEL 3\n");
    // This game reads a version 2 file. Another game then writes a newer version, which the next
    // save must notice before it replaces anything.
    progress_UseDirectory(root.c_str());
    Write(root + "/progress", newer);
    testing::internal::CaptureStderr();
    progress_NoteLevel(4);
    progress_NoteLevel(5);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Read(root + "/progress"), newer);
}

// Game A starts with LEVEL 3; game B saves LEVEL 40, a best and a win; A then saves: nothing of B's
// is taken back, A's own notes are added, and the wins of both are counted.
TEST_F(ProgressFile, TwoGamesSavingKeepEachOthersProgress)
{
    Write(root + "/progress", V2 + "LEVEL 3\nRECORD easy 1 0\n");
    progress_UseDirectory(root.c_str());
    Write(root + "/progress", V2 + "LEVEL 40\nADDRESS 10.0.0.9\nRECORD easy 2 0\nBEST 7 500 2 10\n"
                                   "HIGH 800 9 BBB 2026-12-14\n");
    progress_NoteAddress("10.0.0.1");
    progress_NoteResult(1, 1);
    progress_NoteBest(7, 400, 3, 12);
    progress_NoteHigh(900, 4, "AAA");
    // Saving merges with the file on disk, so the other game's level 40 is taken into memory.
    EXPECT_EQ(progress.highest_level, 40);
    const std::string written = Read(root + "/progress");
    EXPECT_NE(written.find("LEVEL 40\n"), std::string::npos) << written;
    EXPECT_NE(written.find("ADDRESS 10.0.0.1\n"), std::string::npos) << written;
    // The one win noted since loading is added to the 2 on disk, which gives 3. The win from the
    // original file is not counted a second time.
    EXPECT_NE(written.find("RECORD easy 3 0\n"), std::string::npos) << written;
    // Each part comes from the better side: score 500 and shots 10 from disk, stars 3 from this
    // game.
    EXPECT_NE(written.find("BEST 7 500 3 10\n"), std::string::npos) << written;
    EXPECT_NE(written.find("HIGH 900 4 AAA"), std::string::npos) << written;
    EXPECT_NE(written.find("HIGH 800 9 BBB 2026-12-14\n"), std::string::npos) << written;

    // Saving again adds nothing twice.
    progress_NoteLevel(41);
    const std::string again = Read(root + "/progress");
    EXPECT_NE(again.find("RECORD easy 3 0\n"), std::string::npos) << again;
    // AAA appears once, so the second save did not add the high score again.
    EXPECT_EQ(again.find("AAA"), again.rfind("AAA")) << again;
}

TEST_F(ProgressFile, FailedSaveIsTriedAgain)
{
    // A file in the directory's place stands for a full disk: it fails as root too.
    const std::string directory = root + "/zorbix";
    Write(directory, "");
    testing::internal::CaptureStderr();
    progress_UseDirectory(directory.c_str());
    progress_NoteLevel(4);
    progress_NoteLevel(5);
    std::string said = testing::internal::GetCapturedStderr();
    // Two failed saves give one line. The failure is not repeated until a save succeeds.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_TRUE(progress_WriteFailed());
    EXPECT_STREQ(progress_TakeNotice(), "NOT SAVED");

    ASSERT_EQ(unlink(directory.c_str()), 0); // space freed
    testing::internal::CaptureStderr();
    progress_NoteLevel(6);
    said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(progress_WriteFailed());
    // The first success after a failure is reported and clears the failed flag.
    EXPECT_NE(said.find("kept again"), std::string::npos) << said;
    EXPECT_NE(Read(directory + "/progress").find("LEVEL 6\n"), std::string::npos);
}

TEST_F(ProgressFile, LeftoverTemporaryFilesAreRemoved)
{
    const std::string stale = root + "/.progress-Ab12Cd";
    const std::string fresh = root + "/.progress-Xy34Zw";
    const std::string other = root + "/.progress-notours";
    const std::string mine = root + "/.progress-stays";
    for (const std::string& path : {stale, fresh, other, mine}) {
        Write(path, "ZORBIX PROGRESS 2\n");
    }
    // An old access and change time makes a file count as stale by age.
    const struct timeval old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimes(stale.c_str(), old), 0);
    ASSERT_EQ(utimes(other.c_str(), old), 0);
    // This is a directory with a temporary-style name, also old. It must stay, because it is not a
    // regular file.
    ASSERT_EQ(mkdir((root + "/.progress-Dir123").c_str(), 0700), 0);
    ASSERT_EQ(utimes((root + "/.progress-Dir123").c_str(), old), 0);
    progress_UseDirectory(root.c_str());
    // Only Ab12Cd is both old and named like a temporary file. Xy34Zw is recent, notours and stays
    // have other suffix lengths, and Dir123 is a directory.
    EXPECT_EQ(ListDirectory(root), ".progress-Dir123\n.progress-Xy34Zw\n.progress-notours\n.progress-stays\n")
        << "only our stale temporary files go: by name, type, owner and age";
}

TEST_F(ProgressFile, ForeignFilesAreLeftAlone)
{
    Write(root + "/progress", "my own notes, not the game's\n");
    testing::internal::CaptureStderr();
    progress_UseDirectory(root.c_str());
    progress_NoteLevel(5);
    progress_NoteLevel(6); // refused once, then nothing more is tried or said
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said; // read, then the one refusal
    EXPECT_EQ(progress.highest_level, 6) << "the game plays on with what it noted";
    EXPECT_EQ(Read(root + "/progress"), "my own notes, not the game's\n");

    // A directory or a link in the file's place: read as nothing, never replaced.
    const std::string other = root + "/other";
    ASSERT_EQ(mkdir(other.c_str(), 0700), 0);
    // A directory sits where the progress file should be.
    ASSERT_EQ(mkdir((other + "/progress").c_str(), 0700), 0);
    testing::internal::CaptureStderr();
    progress_UseDirectory(other.c_str());
    progress_NoteLevel(3);
    testing::internal::GetCapturedStderr();
    struct stat status;
    ASSERT_EQ(stat((other + "/progress").c_str(), &status), 0);
    // After a save attempt, the path must still be a directory.
    EXPECT_TRUE(S_ISDIR(status.st_mode));

    const std::string linked = root + "/linked";
    ASSERT_EQ(mkdir(linked.c_str(), 0700), 0);
    Write(root + "/target", "ZORBIX PROGRESS 1\nLEVEL 9\n");
    ASSERT_EQ(symlink((root + "/target").c_str(), (linked + "/progress").c_str()), 0);
    testing::internal::CaptureStderr();
    progress_UseDirectory(linked.c_str());
    EXPECT_EQ(progress.highest_level, 1) << "a link is not followed";
    progress_NoteLevel(12);
    testing::internal::GetCapturedStderr();
    // The link's target must be unchanged after a save.
    EXPECT_EQ(Read(root + "/target"), "ZORBIX PROGRESS 1\nLEVEL 9\n");
}

TEST_F(ProgressFile, HugeFileIsIgnored)
{
    // Over a megabyte of text follows a valid header and level. The size limit rejects the whole
    // file, so even its LEVEL line is not used.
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
        // The save failed, yet the noted level is kept in memory.
        EXPECT_EQ(progress.highest_level, 4);
        return;
    }
    // With read and execute only for the owner, the zorbix subdirectory cannot be created inside
    // root.
    ASSERT_EQ(chmod(root.c_str(), 0500), 0);
    testing::internal::CaptureStderr();
    progress_UseDirectory((root + "/zorbix").c_str());
    progress_NoteLevel(4);
    progress_NoteAddress("1.2.3.4");
    const std::string said = testing::internal::GetCapturedStderr();
    // Two notes failed to save, yet only one line is written.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_TRUE(progress_WriteFailed());
}

TEST_F(ProgressFile, DirectoryFromTheEnvironment)
{
    const char* saved_data = std::getenv("XDG_DATA_HOME");
    const char* saved_home = std::getenv("HOME");
    // The strings copy the values, because a later setenv or unsetenv may invalidate the pointers
    // getenv returned.
    const std::string keep_data = saved_data ? saved_data : "";
    const std::string keep_home = saved_home ? saved_home : "";

    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    progress_Load();
    EXPECT_EQ(std::string(progress_Directory()), root + "/data/zorbix");

    setenv("XDG_DATA_HOME", "relative/path", 1); // ignored, as the XDG standard says
    setenv("HOME", (root + "/home").c_str(), 1);
    progress_Load();
    // With no usable XDG_DATA_HOME, the directory is built from HOME.
    EXPECT_EQ(std::string(progress_Directory()), root + "/home/.local/share/zorbix");

    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    progress_Load();
    // With neither variable set there is no directory, and saves keep progress in memory without
    // counting as failures.
    EXPECT_STREQ(progress_Directory(), "");
    progress_NoteLevel(3); // kept in memory only
    EXPECT_FALSE(progress_WriteFailed());

    saved_data ? setenv("XDG_DATA_HOME", keep_data.c_str(), 1) : unsetenv("XDG_DATA_HOME");
    saved_home ? setenv("HOME", keep_home.c_str(), 1) : unsetenv("HOME");
}

} // namespace
