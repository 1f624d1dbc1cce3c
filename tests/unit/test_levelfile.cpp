// The level-file reader (every byte kind, the layouts, every error with its byte and line) and the
// level checker, including a run over the real level set.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "board/levelfile.h"

namespace {

namespace fs = std::filesystem;

// Runs the buffer reader over the string's bytes. The cast hands them over as unsigned char, so a
// byte such as 0xe9 reaches the reader as 233. Whatever the reader records, including an error,
// comes back in the returned data, and callers check data.error themselves.
LevelFileData Read(const std::string& text)
{
    LevelFileData data;
    levelfile_ReadBuffer(reinterpret_cast<const unsigned char*>(text.data()), text.size(), &data);
    return data;
}

// The grid as text, one line per row down to the last row holding a bubble, shifted rows indented.
std::string GridText(const LevelFileData& data)
{
    // Starting at -1 means a grid with no bubble prints nothing, because the loop below never
    // runs; "L\nF" gives "".
    int last_row = -1;
    // Cells are indexed [column][row]. The scan covers every possible column whatever the layout,
    // so it finds the lowest row holding any bubble.
    for (int r = 0; r < LEVELFILE_ROWS; r++) {
        for (int c = 0; c < LEVELFILE_MAX_COLUMNS; c++) {
            if (data.cells[c][r] != LEVELFILE_EMPTY) {
                last_row = r;
            }
        }
    }
    std::string text;
    for (int r = 0; r <= last_row; r++) {
        // Odd rows get one leading space to show their half-cell shift. For example, row 1 of
        // "S\n1\n8\nF" prints as " 8------".
        text += (r % 2) ? " " : "";
        // Only the cells the row holds for its layout are printed. The cases below expect 8 cells
        // on even and 7 on odd short rows, and 17 and 16 on long rows.
        for (int c = 0; c < levelfile_RowCells(data.columns, r); c++) {
            int value = data.cells[c][r];
            // An empty cell prints as '-'. A bubble prints as its digit, '0' + value, so value 8
            // prints '8'.
            text += value == LEVELFILE_EMPTY ? '-' : static_cast<char>('0' + value);
        }
        text += "\n";
    }
    return text;
}

// Everything the checker writes for one level, or for a set.
std::string CheckText(const std::string& text, int* faults = nullptr)
{
    LevelFileData data = Read(text);
    char* buffer = nullptr;
    size_t size = 0;
    FILE* report = open_memstream(&buffer, &size);
    // "lv.txt" is the name the checker puts in front of each report line, as in "lv.txt:3: ...".
    // The return value is the number of faults found.
    int count = levelfile_CheckLevel(&data, "lv.txt", report);
    fclose(report);
    // The text is copied before free, because buffer belongs to the memory stream's allocation.
    std::string result(buffer, size);
    free(buffer);
    // The fault count is optional; the tests that only compare report text pass nothing.
    if (faults != nullptr) {
        *faults = count;
    }
    return result;
}

// Builds count grid lines that alternate between the even and odd text, starting with the even
// text for row 0. Rows(3, "1", "2") gives "1\n2\n1\n".
std::string Rows(int count, const char* even, const char* odd)
{
    std::string text;
    for (int r = 0; r < count; r++) {
        text += (r % 2) ? odd : even;
        text += "\n";
    }
    return text;
}

TEST(LevelFileReader, GridBytesFillCellsInReadingOrder)
{
    struct Case {
        const char* name;
        std::string file;
        const char* grid;
    };
    // Each case pairs a file with the grid text GridText should print. Rows are padded with '-' up
    // to the row's width, and rows below the last bubble are not printed.
    const Case cases[] = {
        {"every bubble value", "S\n01234567\n8\nF", "01234567\n 8------\n"},
        {"holes advance the column", "S\n1-1-1\nF", "1-1-1---\n"},
        {"spaces change nothing", "S\n1 - 1 - 1\n 2 \nF", "1-1-1---\n 2------\n"},
        {"a line feed starts the next row at column 0", "S\n12\n3\n--4\nF", "12------\n 3------\n--4-----\n"},
        {"empty lines are empty rows", "S\n\n\n5\nF", "--------\n -------\n5-------\n"},
        {"the first line is skipped whatever it holds", "S 9 F \r x\n7\nF", "7-------\n"},
        {"nothing after F is read", "S\n6\nF\r\n9x\xff", "6-------\n"},
        {"any other first byte is the short field", "x\n01234567\nF", "01234567\n"},
        {"a first byte that is a line feed does not end the first line", "\n1\n2\nF", "2-------\n"},
        {"full rows of the long field", "L\n01234567012345670\n0123456701234567\nF",
         "01234567012345670\n 0123456701234567\n"},
        {"fourteen rows", "S\n" + Rows(14, "1", "2") + "F",
         "1-------\n 2------\n1-------\n 2------\n1-------\n 2------\n1-------\n 2------\n1-------\n"
         " 2------\n1-------\n 2------\n1-------\n 2------\n"},
    };
    // Every case must read without error and give exactly the expected grid.
    for (const Case& c : cases) {
        LevelFileData data = Read(c.file);
        EXPECT_EQ(data.error, LEVELFILE_NO_ERROR) << c.name;
        EXPECT_EQ(GridText(data), c.grid) << c.name;
    }
}

TEST(LevelFileReader, FirstByteChoosesTheLayout)
{
    // "L" alone selects the long field, 17 columns, and an empty grid prints as nothing.
    LevelFileData data = Read("L\nF");
    EXPECT_EQ(data.error, LEVELFILE_NO_ERROR);
    EXPECT_EQ(data.long_field, 1);
    EXPECT_EQ(data.columns, 17);
    EXPECT_EQ(GridText(data), "");

    data = Read("l\nF"); // only a capital L asks for the long field
    EXPECT_EQ(data.long_field, 0);
    EXPECT_EQ(data.columns, 8);
}

// The level's name is the rest of the first line, which the game's layout never depends on.
TEST(LevelFileReader, TheFirstLineAfterTheLayoutByteIsTheName)
{
    struct Case {
        const char* name;
        std::string file;
        std::string level_name;
    };
    // The name is 10 bytes longer than the name buffer, so it must be cut to LEVELFILE_NAME_SIZE -
    // 1 characters, leaving room for the terminator.
    const std::string long_name(LEVELFILE_NAME_SIZE + 10, 'x');
    // Take the case "a name cut after a space". NAME_SIZE - 2 x's plus the space fill NAME_SIZE -
    // 1 bytes. The trailing space is then dropped, leaving NAME_SIZE - 2 x's.
    const Case cases[] = {
        {"a name", "S Twin Drops\n1\nF", "Twin Drops"},
        {"spaces around the name are dropped", "L   Grand  Finale   \n1\nF", "Grand  Finale"},
        {"no name", "S\n1\nF", ""},
        {"only spaces", "S    \n1\nF", ""},
        {"the layout byte is not part of it", "SHeart\n1\nF", "Heart"},
        {"a long name is cut", "S " + long_name + "\n1\nF", long_name.substr(0, LEVELFILE_NAME_SIZE - 1)},
        {"a name cut after a space ends without it",
         "S " + long_name.substr(0, LEVELFILE_NAME_SIZE - 2) + " yz\n1\nF",
         long_name.substr(0, LEVELFILE_NAME_SIZE - 2)},
        {"a level that fails later keeps its name", "S Broken\n1x\nF", "Broken"},
        {"control bytes are dropped", std::string("S Tab\tle\0d \r\n1\nF", 16), "Tabled"},
    };
    for (const Case& c : cases) {
        // name is read as a C string, so it ends at its first NUL.
        EXPECT_EQ(std::string(Read(c.file).name), c.level_name) << c.name;
    }
    // The name changes nothing else.
    LevelFileData named = Read("S Heart\n01\n 2\nF");
    LevelFileData plain = Read("S\n01\n 2\nF");
    EXPECT_EQ(GridText(named), GridText(plain));
    // grid_line, the file line where the grid starts, must not move when a name follows the layout
    // byte.
    EXPECT_EQ(named.grid_line, plain.grid_line);
}

TEST(LevelFileReader, FaultsGiveTheirKindByteAndLine)
{
    struct Case {
        const char* name;
        std::string file;
        int error, byte, line;
    };
    const Case cases[] = {
        {"Windows line ends stop at the end of the first grid line", "S\r\n12\r\n3\r\nF",
         LEVELFILE_UNEXPECTED_BYTE, 13, 2},
        {"end of file before F", "S\n1\n2\n", LEVELFILE_UNEXPECTED_BYTE, -1, 4},
        {"a digit beyond 8", "S\n19\nF", LEVELFILE_UNEXPECTED_BYTE, '9', 2},
        {"a lower-case f", "S\n1\nf", LEVELFILE_UNEXPECTED_BYTE, 'f', 3},
        {"a NUL byte", std::string("S\n1\0\nF", 6), LEVELFILE_UNEXPECTED_BYTE, 0, 2},
        {"a byte above 127 keeps its unsigned value", "S\n\xe9\nF", LEVELFILE_UNEXPECTED_BYTE, 0xe9, 2},
        {"an empty file", "", LEVELFILE_FIRST_LINE_OPEN, -1, 1},
        {"a first line that never ends", "S Heart", LEVELFILE_FIRST_LINE_OPEN, -1, 1},
        {"nine cells in an even short row", "S\n012345670\nF", LEVELFILE_ROW_TOO_LONG, '0', 2},
        {"eight cells in an odd short row", "S\n1\n01234567\nF", LEVELFILE_ROW_TOO_LONG, '7', 3},
        {"holes count as cells", "S\n1\n--------\nF", LEVELFILE_ROW_TOO_LONG, '-', 3},
        {"eighteen cells in an even long row", "L\n012345670123456701\nF", LEVELFILE_ROW_TOO_LONG, '1', 2},
        {"seventeen cells in an odd long row", "L\n1\n01234567012345670\nF", LEVELFILE_ROW_TOO_LONG, '0', 3},
        {"a fifteenth row", "S\n" + Rows(14, "1", "2") + "1\nF", LEVELFILE_TOO_MANY_ROWS, '1', 16},
        {"a fifteenth line, even an empty one", "S\n" + Rows(14, "1", "2") + "\nF", LEVELFILE_TOO_MANY_ROWS,
         '\n', 16},
    };
    // Each case checks the kind, the byte and the line together.
    for (const Case& c : cases) {
        LevelFileData data = Read(c.file);
        EXPECT_EQ(data.error, c.error) << c.name;
        EXPECT_EQ(data.error_byte, c.byte) << c.name;
        EXPECT_EQ(data.error_line, c.line) << c.name;
    }
}

// The game feeds bytes from a file and the checker reads whole files: both must see the same level.
TEST(LevelFileReader, StreamAndBufferAgree)
{
    // The files cover trailing bytes after F, a carriage return inside a long row, a row too long
    // and a first line that never ends. Both readers must agree on the grid and on all three error
    // fields.
    const std::string files[] = {"S\n1 - 1\n 2\nF trailing", "L\n0123\r\nF", "S\n1\n0123456789\nF", "S"};
    for (const std::string& text : files) {
        // fmemopen takes a non-const pointer. The "r" mode only reads the string's bytes.
        FILE* stream = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
        ASSERT_NE(stream, nullptr);
        LevelFileData from_stream;
        levelfile_ReadStream(stream, &from_stream);
        fclose(stream);
        LevelFileData from_buffer = Read(text);
        EXPECT_EQ(GridText(from_stream), GridText(from_buffer)) << text;
        EXPECT_EQ(from_stream.error, from_buffer.error) << text;
        EXPECT_EQ(from_stream.error_byte, from_buffer.error_byte) << text;
        EXPECT_EQ(from_stream.error_line, from_buffer.error_line) << text;
    }
}

// The par trailer after the 'F' line: read when sound, "no par" (0) for anything else, never an error.
TEST(LevelFileReader, ParTrailerAfterTheGrid)
{
    // Judging by the cases, a par is "PAR " followed by digits with no leading zero, from 1 to
    // 999. It ends at a line feed or at end of file and follows the 'F' directly or on the next
    // line. Anything else reads as 0.
    const struct {
        const char* text;
        int par;
    } cases[] = {
        {"S\n1\nF\nPAR 4\n", 4},
        {"S\n1\nF\nPAR 12", 12}, // no final line feed
        {"S\n1\nFPAR 7\n", 7},   // on the 'F' line's heels
        {"S\n1\nF\nPAR 999\nWHAT COMES NEXT\n", 999},
        {"S\n1\nF\n", 0}, // none
        {"S\n1\nF", 0},
        {"S\n1\nF\nPAR 0\n", 0},
        {"S\n1\nF\nPAR 1000\n", 0}, // beyond LEVELFILE_PAR_MAX
        {"S\n1\nF\nPAR 99999999999999999999\n", 0},
        {"S\n1\nF\nPAR -3\n", 0},
        {"S\n1\nF\nPAR 04\n", 0},
        {"S\n1\nF\nPAR 4x\n", 0},
        {"S\n1\nF\nPAR  4\n", 0},
        {"S\n1\nF\npar 4\n", 0},
        {"S\n1\nF\n\nPAR 4\n", 0}, // a blank line before it
        {"S\n1\nF\nPAR 4\r\n", 0},
        {"S\n1\n", 0}, // no grid end: an error, and no par
    };
    // Every case goes through both the buffer reader and the stream reader, which must give the
    // same par.
    for (const auto& c : cases) {
        const std::string text = c.text;
        EXPECT_EQ(Read(text).par, c.par) << text;
        FILE* stream = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
        ASSERT_NE(stream, nullptr);
        LevelFileData from_stream;
        levelfile_ReadStream(stream, &from_stream);
        fclose(stream);
        EXPECT_EQ(from_stream.par, c.par) << text;
    }
    // A valid par trailer leaves the level free of error.
    EXPECT_EQ(Read("S\n1\nF\nPAR 4\n").error, LEVELFILE_NO_ERROR);
}

// Every level of the set has a par, the level meter's median shots rounded up (docs/levels.md).
TEST(LevelFileReader, EveryLevelOfTheSetHasAPar)
{
    // The files are opened relative to the working directory. A file that cannot be opened reads
    // as an empty string.
    for (int number = 1; number <= 100; number++) {
        std::ifstream file("levels/level" + std::to_string(number) + ".txt", std::ios::binary);
        std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const int par = Read(content).par;
        // Each of the 100 levels must carry a par from 1 to 60.
        EXPECT_GE(par, 1) << "level " << number;
        EXPECT_LE(par, 60) << "level " << number;
    }
}

TEST(LevelFileReader, AFinishedReaderStaysFinished)
{
    LevelReader reader;
    levelfile_Start(&reader);
    // The 'F' right after '1' ends the grid with no line feed before it.
    for (char byte : std::string("S\n1F")) {
        levelfile_Feed(&reader, byte);
    }
    // Once finished, the reader answers LEVELFILE_END to any further byte, even the end-of-file
    // marker.
    EXPECT_EQ(levelfile_Feed(&reader, '2'), LEVELFILE_END);
    EXPECT_EQ(levelfile_Feed(&reader, LEVELFILE_END_OF_FILE), LEVELFILE_END);

    levelfile_Start(&reader);
    for (char byte : std::string("S\n9")) {
        levelfile_Feed(&reader, byte);
    }
    // After an error, the reader keeps answering LEVELFILE_ERROR and keeps the first faulty byte,
    // '9', not the later '1'.
    EXPECT_EQ(levelfile_Feed(&reader, '1'), LEVELFILE_ERROR);
    EXPECT_EQ(reader.error_byte, '9');
}

TEST(LevelChecker, ReportsEachDesignFaultWithItsLine)
{
    struct Case {
        const char* name;
        std::string file;
        const char* report; // empty for a sound level
    };
    // Each fault is reported at file line row + 2, so row 1 gives "lv.txt:3" and row 10 gives
    // "lv.txt:12". An empty report means the level is sound.
    const Case cases[] = {
        {"a sound level", "S Name\n0011\n 8 1\nF", ""},
        {"a bubble may hang through a neutral one", "S\n-8\n8\n1\nF", ""},
        {"an odd-row bubble hangs from the cell above-right", "S\n-1\n1\nF", ""},
        {"an odd-row bubble does not hang from two cells to the right", "S\n--1\n1\nF",
         "lv.txt:3: the bubble in column 0 of row 1 does not hang from row 0\n"},
        {"an even-row bubble hangs from the cell above-left", "S\n1\n1\n-1\nF", ""},
        {"an even-row bubble does not hang from two cells to the left", "S\n1\n1\n--1\nF",
         "lv.txt:4: the bubble in column 2 of row 2 does not hang from row 0\n"},
        {"a bubble below row 9", "S\n" + Rows(11, "1", "2") + "F",
         "lv.txt:12: bubbles in row 10: nothing may start below row 9\n"},
        {"a coloured bubble walled in by neutral ones", "S\n80888888\n 8888888\nF",
         "lv.txt:2: the bubble in column 1 of row 0 is walled in by neutral bubbles\n"},
        {"neutral bubbles only", "S\n888\nF",
         "lv.txt:3: no coloured bubble: the level would be cleared before the first shot\n"},
        {"an empty grid", "L\nF",
         "lv.txt:2: no coloured bubble: the level would be cleared before the first shot\n"},
        {"a layout byte other than L or S", "x\n1\nF",
         "lv.txt:1: the first byte should be 'L' (long field) or 'S' (short field), not code 120\n"},
        {"Windows line ends", "S\r\n1\r\nF",
         "lv.txt:2: unexpected byte (carriage return: Windows line ends)\n"},
        {"end of file before F", "S\n1\n", "lv.txt:3: unexpected byte (end of file)\n"},
        {"a row too long", "S\n1\n12345678\nF",
         "lv.txt:3: more cells than the row holds ('8', code 56): row 1 holds 7 cells\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckText(c.file), c.report) << c.name;
    }
}

TEST(LevelChecker, ReportsEveryFaultOfALevel)
{
    int faults = 0;
    std::string report = CheckText("x\n1\n--\n--8\nF", &faults);
    EXPECT_EQ(faults, 2);
    EXPECT_NE(report.find("lv.txt:1: the first byte"), std::string::npos) << report;
    EXPECT_NE(report.find("lv.txt:4: the bubble in column 2 of row 2 does not hang"), std::string::npos)
        << report;
}

// A directory of level files that disappears with the test.
class LevelSet : public testing::Test {
  protected:
    fs::path dir;

    void SetUp() override
    {
        // mkdtemp fills in the XXXXXX of this local array in place. dir takes a copy of the path
        // before the array goes out of scope.
        char pattern[] = "/tmp/zorbix-levelset-XXXXXX";
        dir = mkdtemp(pattern);
    }
    void TearDown() override
    {
        // remove_all deletes the directory together with every file written into it.
        fs::remove_all(dir);
    }

    void Write(const char* name, const char* text)
    {
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before Check reads it.
        std::ofstream(dir / name) << text;
    }

    // count receives the number of level files checked. The return value is the number of faults.
    std::string Check(int* faults, int* count)
    {
        char* buffer = nullptr;
        size_t size = 0;
        FILE* report = open_memstream(&buffer, &size);
        *faults = levelfile_CheckSet(dir.c_str(), report, count);
        fclose(report);
        std::string result(buffer, size);
        free(buffer);
        return result;
    }
};

TEST_F(LevelSet, ChecksEveryFileUpToTheFirstGapAndReportsFilesBeyondIt)
{
    Write("level1.txt", "S\n11\nF");
    Write("level2.txt", "S\n11\n\n--1\nF");
    Write("level4.txt", "S\n11\nF");
    Write("level04.txt", "S\n11\nF"); // not a name the game ever opens
    Write("notes.txt", "anything");
    int faults = 0;
    int count = 0;
    std::string report = Check(&faults, &count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(faults, 2) << report;
    EXPECT_NE(report.find((dir / "level2.txt").string() + ":4: the bubble in column 2 of row 2"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find((dir / "level4.txt").string() + ": never played: level3.txt is missing"),
              std::string::npos)
        << report;
}

// An empty directory checks nothing, but the missing first level counts as one fault.
TEST_F(LevelSet, AMissingFirstLevelIsAFault)
{
    int faults = 0;
    int count = 0;
    std::string report = Check(&faults, &count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(faults, 1);
    EXPECT_NE(report.find("level1.txt: cannot open"), std::string::npos) << report;
}

// The shipped levels: sound, numerous, with long fields among them, opening gently and ending hard.
TEST(LevelChecker, TheShippedLevelSetIsSound)
{
    char* buffer = nullptr;
    size_t size = 0;
    FILE* report = open_memstream(&buffer, &size);
    int count = 0;
    // The check runs on the levels directory relative to the working directory. The report text is
    // printed only if a fault makes the test fail.
    int faults = levelfile_CheckSet("levels", report, &count);
    fclose(report);
    std::string text(buffer, size);
    free(buffer);
    EXPECT_EQ(faults, 0) << text;
    EXPECT_GE(count, 60);

    int long_fields = 0;
    // Only the levels the checker counted are read, numbered from 1 in the same order.
    for (int number = 1; number <= count; number++) {
        std::ifstream file("levels/level" + std::to_string(number) + ".txt", std::ios::binary);
        std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        LevelFileData data = Read(content);
        long_fields += data.long_field;
        int colours = 0;
        // A colour counts once however many cells hold it. The scan covers every column, including
        // those beyond a short row's width.
        for (int colour = 0; colour < LEVELFILE_COLOURS; colour++) {
            bool present = false;
            for (auto& column : data.cells) {
                for (int cell : column) {
                    present |= (cell == colour);
                }
            }
            colours += present;
        }
        // The first five levels may use at most three colours. The last ten levels of the set must
        // use at least six.
        if (number <= 5) {
            EXPECT_LE(colours, 3) << "level " << number;
        }
        if (number > count - 10) {
            EXPECT_GE(colours, 6) << "level " << number;
        }
    }
    // long_field is 0 or 1 for each level, so the sum counts long-field levels, and at least eight
    // are required.
    EXPECT_GE(long_fields, 8);
}

} // namespace
