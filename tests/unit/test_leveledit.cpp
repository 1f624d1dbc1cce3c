// The level editor's rules: the grid operations as a table, the checks that say why a level cannot be
// played, the file's text read back by the game's reader, the file name made from a level's name, the
// folder of own levels (atomic saves that never replace a file unasked, broken and hostile files
// listed, never waited on), and the meter's verdicts whole and in slices.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/gamemode.h"
#include "base/progress.h"
#include "base/utils.h"
#include "battle/solo.h"
#include "board/level.h"
#include "board/leveledit.h"
#include "board/levelfile.h"
#include "board/mylevels.h"
#include "board/score.h"
#include "cpu/meter.h"
#include "testkit.h"

namespace {

namespace fs = std::filesystem;

// A level from its grid as text (the level file's rows, spaces ignored), on the short field unless
// long_field.
LevelFileData Level(const std::string& rows, int long_field = 0)
{
    // Every level made here is named Test, which is why a file saved from one of them starts with
    // "S Test"; the rows are taken as written, so an empty string gives a level with no bubbles.
    std::string text = std::string(long_field ? "L" : "S") + " Test\n" + rows + "F\n";
    LevelFileData data;
    // EXPECT rather than ASSERT, because a helper that returns a value cannot use ASSERT; a read
    // error is reported with the offending text, and the test goes on with whatever data holds.
    EXPECT_EQ(levelfile_ReadBuffer(reinterpret_cast<const unsigned char*>(text.data()), text.size(), &data),
              LEVELFILE_NO_ERROR)
        << text;
    return data;
}

// The grid as text: rows down to the last holding a bubble, shifted rows indented, no spaces between.
std::string Grid(const LevelFileData& data)
{
    // Ends as the lowest row index holding any bubble, or -1 for an empty grid, so an empty level
    // prints as "" and matches the empty expectations below.
    int last = -1;
    for (int r = 0; r < LEVELFILE_ROWS; r++) {
        for (int c = 0; c < LEVELFILE_MAX_COLUMNS; c++) {
            // The cells are indexed column first, then row.
            last = data.cells[c][r] != LEVELFILE_EMPTY ? r : last;
        }
    }
    std::string text;
    for (int r = 0; r <= last; r++) {
        // Odd rows are the shifted ones, so they start with a space as in the level file.
        text += (r % 2) ? " " : "";
        // Only the cells the row really holds are printed: on the short field 8 on even rows and 7
        // on odd ones, as "--------\n 4444444\n" shows.
        for (int c = 0; c < levelfile_RowCells(data.columns, r); c++) {
            int value = data.cells[c][r];
            // A bubble value prints as its digit, so values 0 to 8 give '0' to '8'.
            text += value == LEVELFILE_EMPTY ? '-' : static_cast<char>('0' + value);
        }
        text += "\n";
    }
    return text;
}

// Reads the rows on the short field and returns what leveledit_Check found about them.
LevelCheck Check(const std::string& rows)
{
    LevelFileData level = Level(rows);
    LevelCheck check;
    leveledit_Check(&level, &check);
    return check;
}

// Selects the editor call a case exercises: SET and FILL report a result, and the other three are
// taken as succeeding.
enum Op { SET, FILL, CLEAR, SHORT, LONG };

struct OpCase {
    const char* what;
    const char* start;
    int long_field;
    Op op;
    int column, row, value;
    // The return expected from SET or FILL; 0 means the call must refuse and leave the grid as it
    // started.
    int result;
    // The grid expected afterwards; only used when result is 1.
    const char* grid;
};

TEST(LevelEdit, GridOperations)
{
    const OpCase cases[] = {
        {"place", "", 0, SET, 2, 0, 3, 1, "--3-----\n"},
        {"replace", "11111111\n", 0, SET, 0, 0, 8, 1, "81111111\n"},
        {"erase", "11111111\n", 0, SET, 7, 0, LEVELFILE_EMPTY, 1, "1111111-\n"},
        {"shifted row's last cell is outside", "", 0, SET, 7, 1, 2, 0, ""},
        {"below the grid", "", 0, SET, 0, LEVELFILE_ROWS, 2, 0, ""},
        {"not a bubble", "", 0, SET, 0, 0, 9, 0, ""},
        {"fill a row", "", 0, FILL, 0, 1, 4, 1, "--------\n 4444444\n"},
        {"fill a long row", "", 1, FILL, 0, 0, 2, 1, "22222222222222222\n"},
        {"clear all", "12345678\n 8888888\n", 0, CLEAR, 0, 0, 0, 1, ""},
        {"long to short drops the cells beyond", "1-------1--------\n 2--------------2\n", 1, SHORT, 0, 0, 0,
         1, "1-------\n 2------\n"},
        {"short to long keeps every cell", "12345678\n", 0, LONG, 0, 0, 0, 1, "12345678---------\n"},
    };
    for (const OpCase& c : cases) {
        LevelFileData level = Level(c.start, c.long_field);
        // Starts at 1 so that CLEAR, SHORT and LONG, which return nothing, match the expected
        // result of 1.
        int result = 1;
        switch (c.op) {
        case SET:
            result = leveledit_Set(&level, c.column, c.row, c.value);
            break;
        case FILL:
            result = leveledit_FillRow(&level, c.row, c.value);
            break;
        case CLEAR:
            leveledit_ClearAll(&level);
            break;
        case SHORT:
            leveledit_SetLayout(&level, 0);
            break;
        case LONG:
            leveledit_SetLayout(&level, 1);
            break;
        }
        EXPECT_EQ(result, c.result) << c.what;
        // A refused call must leave the grid untouched, so it is compared with a fresh read of the
        // starting rows rather than with c.grid, which is empty in those cases.
        std::string expected = c.result ? c.grid : Grid(Level(c.start, c.long_field));
        EXPECT_EQ(Grid(level), expected) << c.what;
    }
}

TEST(LevelEdit, ChecksSayWhyALevelCannotBePlayed)
{
    LevelCheck check = Check("");
    EXPECT_EQ(check.bubbles, 0);
    EXPECT_FALSE(leveledit_Playable(&check));

    // Eight neutral bubbles count as bubbles but give no coloured bubble, and that alone makes the
    // level unplayable.
    check = Check("88888888\n"); // neutral only: no colour for the launcher
    EXPECT_EQ(check.coloured, 0);
    EXPECT_FALSE(leveledit_Playable(&check));

    check = Check("11------\n -------\n---22---\n"); // row 2 hangs from nothing
    // Both bubbles of the third row are counted, and the position reported is the first of the
    // pair, column 3 of row 2.
    EXPECT_EQ(check.floating, 2);
    EXPECT_EQ(check.float_column, 3);
    EXPECT_EQ(check.float_row, 2);
    EXPECT_FALSE(leveledit_Playable(&check));

    // A green bubble walled in by neutral ones, all hanging from the ceiling.
    check = Check("88088111\n 888-111\n");
    EXPECT_EQ(check.floating, 0);
    EXPECT_EQ(check.walled_in, 1);
    EXPECT_EQ(check.walled_colour, 0);
    EXPECT_FALSE(leveledit_Playable(&check));

    // Four colours, each touching the ceiling row, with no neutral bubble: the only playable case
    // here.
    check = Check("00112233\n 0112233\n");
    EXPECT_EQ(check.colours, 4);
    EXPECT_TRUE(leveledit_Playable(&check));
}

TEST(LevelEdit, FileTextReadsBackWithItsPar)
{
    LevelFileData level = Level("0-1-2-3-\n 4-5-6-7\n--8-----\n", 0);
    // The control byte and the newline are dropped without putting a space in their place, so
    // "the" and "Top" run together.
    leveledit_SetName(&level, "Over \x01the\nTop");
    EXPECT_STREQ(level.name, "Over theTop");
    char text[LEVELEDIT_TEXT_MAX];
    // The second argument is the par; the text puts a space between cells, writes '-' for an empty
    // cell, and adds a PAR line after F.
    int length = leveledit_Format(&level, 12, text, sizeof text);
    ASSERT_GT(length, 0);
    EXPECT_STREQ(text, "S Over theTop\n0 - 1 - 2 - 3 -\n 4 - 5 - 6 - 7\n- - 8 - - - - -\nF\nPAR 12\n");
    LevelFileData back;
    // The formatted text goes back through the game's own reader, so a saved level is exactly one
    // the game can load.
    ASSERT_EQ(levelfile_ReadBuffer(reinterpret_cast<unsigned char*>(text), length, &back),
              LEVELFILE_NO_ERROR);
    EXPECT_EQ(Grid(back), Grid(level));
    EXPECT_STREQ(back.name, "Over theTop");
    EXPECT_EQ(back.par, 12);

    // A new long level has an empty name, so its first line is only the layout letter.
    leveledit_New(&level, 1);
    length = leveledit_Format(&level, 0, text, sizeof text);
    EXPECT_STREQ(text, "L\nF\n");
    ASSERT_EQ(levelfile_ReadBuffer(reinterpret_cast<unsigned char*>(text), length, &back),
              LEVELFILE_NO_ERROR);
    // A par of 0 writes no PAR line and reads back as 0.
    EXPECT_EQ(back.par, 0);
    // "L\nF\n" and its terminator need 5 bytes, so a 3-byte buffer makes the call return -1.
    EXPECT_EQ(leveledit_Format(&level, 0, text, 3), -1);
}

TEST(LevelEdit, FileNameFromTheLevelName)
{
    // Letters are lowered, any run of other bytes becomes one hyphen, hyphens at either end are
    // dropped, an empty stem becomes "level", and the stem is cut to 39 characters: the
    // 44-character name ends in "d12345678".
    const struct {
        const char* name;
        const char* file;
    } cases[] = {
        {"Twin Drops", "twin-drops.txt"},
        {"  MY  LEVEL 2!  ", "my-level-2.txt"},
        {"../../etc/passwd", "etc-passwd.txt"},
        {".hidden", "hidden.txt"},
        {"", "level.txt"},
        {"/", "level.txt"},
        {"\xe9t\xe9 \xe0 Paris", "t-paris.txt"},
        {"A123456789B123456789C123456789D123456789E123", "a123456789b123456789c123456789d12345678.txt"},
    };
    for (const auto& c : cases) {
        char file[LEVELEDIT_FILE_NAME_SIZE];
        // The name is handed whole; the result is always written into file, with ".txt" added.
        leveledit_FileName(c.name, file, sizeof file);
        EXPECT_STREQ(file, c.file) << c.name;
    }
}

class MyLevelsFolder : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The process id keeps parallel runs apart, and the folder is removed first so that
        // anything left by an earlier run cannot change a result.
        folder = fs::temp_directory_path() / ("zorbix-mylevels-" + std::to_string(getpid()));
        fs::remove_all(folder);
        mylevels_UseDirectory((folder / "levels").c_str());
    }
    void TearDown() override
    {
        fs::remove_all(folder);
    }
    // Reads a file of the own-levels folder whole, as saved.
    std::string Slurp(const std::string& name)
    {
        std::ifstream in(folder / "levels" / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path folder;
};

TEST_F(MyLevelsFolder, SavesAtomicallyAndNeverReplacesUnasked)
{
    LevelFileData level = Level("00112233\n");
    leveledit_SetName(&level, "First");
    char why[MYLEVELS_WHY_SIZE] = "";
    // Par 7, and 0 for the last flag: do not replace an existing file; why receives the reason
    // text on failure.
    ASSERT_EQ(mylevels_Save(&level, 7, "first.txt", 0, why, sizeof why), MYLEVELS_SAVED) << why;
    EXPECT_EQ(Slurp("first.txt"), "S First\n0 0 1 1 2 2 3 3\nF\nPAR 7\n");

    LevelFileData other = Level("44444444\n");
    // The name is taken, and without the replace flag the call refuses and the file stays byte for
    // byte as it was.
    EXPECT_EQ(mylevels_Save(&other, 0, "first.txt", 0, why, sizeof why), MYLEVELS_EXISTS);
    EXPECT_EQ(Slurp("first.txt"), "S First\n0 0 1 1 2 2 3 3\nF\nPAR 7\n");
    // With the flag set, the file is replaced; par 0 writes no PAR line.
    EXPECT_EQ(mylevels_Save(&other, 0, "first.txt", 1, why, sizeof why), MYLEVELS_SAVED);
    EXPECT_EQ(Slurp("first.txt"), "S Test\n4 4 4 4 4 4 4 4\nF\n");

    // Nothing but a plain name in the folder, and nothing but a regular file is ever replaced.
    EXPECT_EQ(mylevels_Save(&level, 0, "../escape.txt", 1, why, sizeof why), MYLEVELS_FAILED);
    EXPECT_EQ(mylevels_Save(&level, 0, ".hidden", 1, why, sizeof why), MYLEVELS_FAILED);
    fs::create_directory(folder / "levels" / "dir.txt");
    EXPECT_EQ(mylevels_Save(&level, 0, "dir.txt", 1, why, sizeof why), MYLEVELS_FAILED);
    EXPECT_FALSE(fs::exists(folder / "escape.txt"));
    // Counts every entry whose name starts with a dot, such as a temporary left behind by a failed
    // save; none may remain after the three refusals.
    int temporaries = 0;
    for (const auto& entry : fs::directory_iterator(folder / "levels")) {
        temporaries += entry.path().filename().string()[0] == '.';
    }
    EXPECT_EQ(temporaries, 0);

    // Returns 1 when the file was removed.
    EXPECT_EQ(mylevels_Delete("first.txt"), 1);
    EXPECT_FALSE(fs::exists(folder / "levels" / "first.txt"));
}

TEST_F(MyLevelsFolder, ListsBrokenAndHostileFilesWithoutWaiting)
{
    fs::create_directories(folder / "levels");
    auto write = [&](const char* name, const std::string& text) {
        std::ofstream(folder / "levels" / name) << text;
    };
    write("b-good.txt", "S Good One\n0 0 1 1\nF\nPAR 5\n");
    // Nine cells do not fit a row of the short field, so this file is listed as broken with its
    // line and reason.
    write("a-damaged.txt", "S Bad\n0 0 0 0 0 0 0 0 0\nF\n");
    // One byte over MYLEVELS_FILE_MAX, so it is refused by its size whatever it holds.
    write("c-huge.txt", std::string(MYLEVELS_FILE_MAX + 1, '0'));
    // Names starting with a dot are skipped, so only four of the five entries are listed.
    write(".level-tmp", "S\nF\n");
    // A named pipe would block a reader; the scan must report it instead of opening it and
    // waiting.
    ASSERT_EQ(mkfifo((folder / "levels" / "d-pipe.txt").c_str(), 0600), 0);

    mylevels_Scan();
    // Entries are listed in name order, a to d.
    ASSERT_EQ(mylevel_count, 4);
    EXPECT_STREQ(mylevels[0].file, "a-damaged.txt");
    EXPECT_TRUE(mylevels[0].broken);
    EXPECT_STREQ(mylevels[0].why, "line 2: more cells than the row holds");
    EXPECT_STREQ(mylevels[1].file, "b-good.txt");
    EXPECT_FALSE(mylevels[1].broken);
    EXPECT_STREQ(mylevels[1].level.name, "Good One");
    EXPECT_EQ(mylevels[1].par, 5);
    EXPECT_TRUE(mylevels[2].broken);
    EXPECT_STREQ(mylevels[2].why, "larger than 4096 bytes");
    EXPECT_TRUE(mylevels[3].broken);
    EXPECT_STREQ(mylevels[3].why, "not a regular file");

    // The command line takes a folder only when every file in it is a level.
    LevelFileData levels[4];
    char files[4][MYLEVELS_FILE_NAME_SIZE];
    testing::internal::CaptureStderr();
    // One broken file makes the whole folder refused with -1, and each fault is printed on stderr
    // as the file name, a colon and its reason.
    EXPECT_EQ(mylevels_ReadCommandLine((folder / "levels").c_str(), levels, files, 4), -1);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("a-damaged.txt: line 2: more cells than the row holds"), std::string::npos) << said;
    EXPECT_NE(said.find("d-pipe.txt: not a regular file"), std::string::npos) << said;
    // A single good file gives one level, and files keeps only its base name.
    EXPECT_EQ(mylevels_ReadCommandLine((folder / "levels" / "b-good.txt").c_str(), levels, files, 4), 1);
    EXPECT_STREQ(files[0], "b-good.txt"); // the name its best is kept under
}

// An own level cleared keeps its best (score, stars against the par in its file, shots) under its file
// name, on disk; a level without a file name (the editor's TEST) and levels/ keep nothing of it.
TEST_F(MyLevelsFolder, ClearingAnOwnLevelKeepsItsBestUnderItsFileName)
{
    testkit_ResetRules(MODE_SOLO);
    progress_UseDirectory(folder.c_str());
    LevelFileData levels[2] = {Level("00112233\n"), Level("0011\n")};
    levels[0].par = 4;
    level_PlayOwn(levels, 2);
    // The path is cut to its base name, the key the best is kept under.
    level_NameOwn(0, "/somewhere/castle.txt");
    // Lets the test prove that the four plays add exactly one entry.
    const int mines_before = progress.mine_count;

    struct Play {
        int level, shots;
        int stars, best_shots; // kept for castle.txt afterwards
    };
    // With a par of 4, one and a half times the par is 6, so 7 shots earn one star and 3 earn
    // three.
    const Play plays[] = {
        {1, 7, 1, 7}, // more than 1.5 times the par: one star
        {1, 3, 3, 3}, // within the par: three, the fewest shots
        {1, 5, 3, 3}, // worse: the best stays
        {2, 1, 3, 3}, // the level without a file name keeps nothing
    };
    for (const Play& play : plays) {
        level_number = play.level;
        level_Lay(&player1_field, &level_own[play.level - 1], 0);
        // Starts the shot count for the level just laid; each score_Landed below counts one shot.
        solo_StartLevel();
        for (int shot = 0; shot < play.shots; shot++) {
            score_Landed(2, 0);
        }
        // Records the clear, which updates the best for a level with a file name.
        solo_QueueClearResults();
        const ProgressBest* best = progress_Mine("castle.txt");
        ASSERT_NE(best, nullptr);
        EXPECT_EQ(best->stars, play.stars) << "after " << play.shots << " shots on level " << play.level;
        EXPECT_EQ(best->shots, play.best_shots);
    }
    EXPECT_EQ(progress.mine_count, mines_before + 1);
    EXPECT_EQ(progress_Best(1)->stars, 0) << "levels/' first level untouched";

    // Detaching and reopening the same folder reloads the progress from disk, so the best found
    // next must have been written.
    progress_UseDirectory(nullptr);
    progress_UseDirectory(folder.c_str());
    const ProgressBest* kept = progress_Mine("castle.txt");
    ASSERT_NE(kept, nullptr) << "written to the progress file";
    EXPECT_EQ(kept->stars, 3);
    level_StopOwn();
    // Detaches the folder so that later tests keep no progress in it.
    progress_UseDirectory(nullptr);
}

// ---- the meter ----

class Meter : public ::testing::Test {
  protected:
    void SetUp() override
    {
        testkit_ResetRules(MODE_SOLO);
    }
};

TEST_F(Meter, OneShotClearsAPairAndASliceAtATimeAgreesWithTheWhole)
{
    LevelFileData pair = Level("00------\n");
    MeterFigures whole;
    meter_Describe(&pair, &whole);
    // The three calls together fill whole: the level's description, its first shots, and 4
    // complete runs.
    meter_MeasureFirstShots(&pair, &whole);
    meter_MeasureRuns(&pair, 4, &whole);
    EXPECT_EQ(whole.bubbles, 2);
    EXPECT_TRUE(whole.one_shot_clear);
    EXPECT_EQ(whole.lost, 0);
    EXPECT_EQ(whole.median_shots, 1);

    LevelFileData harder = Level("01230123\n 1230123\n23012301\n");
    meter_Describe(&harder, &whole);
    meter_MeasureFirstShots(&harder, &whole);
    meter_MeasureRuns(&harder, 4, &whole);
    EXPECT_FALSE(whole.one_shot_clear);

    // The job is kept in static storage, not on the stack.
    static MeterJob job;
    // Kept so the test can check that no slice disturbs the caller's random generator.
    int32_t caller_seed = random_seed;
    meter_Begin(&job, &harder, 4);
    int slices = 0;
    // Each step does a slice of the work for the budget 25 and returns nonzero once the job is
    // finished; until then the percentage stays below 100.
    while (!meter_Step(&job, 25)) {
        EXPECT_EQ(random_seed, caller_seed); // the caller's generator is left as it was
        EXPECT_LT(meter_Percent(&job), 100);
        slices++;
    }
    // More than ten slices shows that the work really is spread over many calls.
    EXPECT_GT(slices, 10);
    EXPECT_EQ(meter_Percent(&job), 100);
    // The sliced figures must equal the ones computed in a single pass, so slicing changes
    // nothing, and the run count is the 4 given to meter_Begin.
    EXPECT_EQ(job.figures.best_first_shot, whole.best_first_shot);
    EXPECT_EQ(job.figures.one_shot_clear, whole.one_shot_clear);
    EXPECT_EQ(job.figures.lost, whole.lost);
    EXPECT_EQ(job.figures.median_shots, whole.median_shots);
    EXPECT_EQ(job.figures.runs, 4);
}

} // namespace
