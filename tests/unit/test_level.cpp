// LoadLevel: the two layouts, the grid and colour counts, what it draws and in which order, the fall
// back to level 1, and the clean exit with its message for every malformed or missing file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "board/field.h"
#include "board/level.h"
#include "display/chargement.h"
#include "display/display.h"
#include "testkit.h"

namespace {

namespace fs = std::filesystem;

// A death test runs in a fresh copy of this program, which must find the pictures and the same level
// files: the repository root and the level directory are handed down through the environment.
const char* const ROOT_VARIABLE = "ZORBIX_LEVEL_TEST_ROOT";
const char* const WORK_VARIABLE = "ZORBIX_LEVEL_TEST_WORK";

class Level : public testing::Test {
  protected:
    static inline fs::path root;
    static inline fs::path work;
    static inline bool owns_work = false;
    PlayerField* field = &player1_field;

    static void SetUpTestSuite()
    {
        if (getenv(ROOT_VARIABLE) == nullptr) {
            setenv(ROOT_VARIABLE, fs::current_path().c_str(), 1);
        }
        root = getenv(ROOT_VARIABLE);
        fs::current_path(root);
        testkit_StartDisplay();
        if (getenv(WORK_VARIABLE) == nullptr) {
            char pattern[] = "/tmp/zorbix-level-XXXXXX";
            setenv(WORK_VARIABLE, mkdtemp(pattern), 1);
            owns_work = true;
        }
        work = getenv(WORK_VARIABLE);
    }

    static void TearDownTestSuite()
    {
        if (owns_work) {
            fs::remove_all(work);
        }
    }

    void SetUp() override
    {
        testkit_UseDeathTestStyle();
        fs::current_path(work);
        fs::remove_all("levels");
        fs::create_directory("levels");
        // As InitOneBattle leaves the field before it loads a level.
        testkit_ResetField(field, 40);
        ClearColourCounts(field);
        testkit_ClearQueues();
        level_number = 1;
    }

    void TearDown() override
    {
        fs::current_path(root);
    }

    static void Write(int number, const std::string& text)
    {
        std::ofstream("levels/level" + std::to_string(number) + ".txt", std::ios::binary) << text;
    }

    // Index of the fill record with that surface and destination corner, or -1.
    static int FindFill(SDL_Surface* surface, int x, int y)
    {
        for (int i = 0; i < fill_count; i++) {
            if (fill_queue[i].surface == surface && fill_queue[i].dst.x == x && fill_queue[i].dst.y == y) {
                return i;
            }
        }
        return -1;
    }
};

bool SameRect(const SDL_Rect& a, const SDL_Rect& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// The colour of a screen-resolution pixel of a surface, whatever its format.
SDL_Color ColourAt(SDL_Surface* surface, int x, int y)
{
    SDL_LockSurface(surface);
    const Uint8* p =
        static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * surface->format->BytesPerPixel;
    Uint32 pixel = 0;
    switch (surface->format->BytesPerPixel) {
    case 1:
        pixel = *p;
        break;
    case 2:
        pixel = *reinterpret_cast<const Uint16*>(p);
        break;
    case 3:
        pixel = SDL_BYTEORDER == SDL_LIL_ENDIAN ? (p[0] | p[1] << 8 | p[2] << 16)
                                                : (p[2] | p[1] << 8 | p[0] << 16);
        break;
    default:
        pixel = *reinterpret_cast<const Uint32*>(p);
        break;
    }
    SDL_UnlockSurface(surface);
    SDL_Color colour{};
    SDL_GetRGB(pixel, surface->format, &colour.r, &colour.g, &colour.b);
    return colour;
}

// 1 when the screen shows the background picture at a few points (within the 16-bit rounding).
bool ScreenShows(SDL_Surface* background)
{
    const int points[][2] = {{5, 5}, {160, 120}, {300, 30}, {40, 220}, {250, 200}};
    for (const auto& point : points) {
        SDL_Color on_screen = ColourAt(GP2Xscreen, point[0], point[1]);
        SDL_Color in_picture = ColourAt(background, point[0], point[1]);
        if (std::abs(on_screen.r - in_picture.r) > 8 || std::abs(on_screen.g - in_picture.g) > 8 ||
            std::abs(on_screen.b - in_picture.b) > 8) {
            return false;
        }
    }
    return true;
}

TEST_F(Level, ShortFieldLayoutGridAndDrawingOrder)
{
    Write(1, "S Name\n1 - 8\n 3\nF");
    LoadLevel(field);

    EXPECT_EQ(column_count, 8);
    EXPECT_EQ(field_width, 256);
    EXPECT_EQ(field->field_left, 192);
    EXPECT_EQ(field->field_right, 447);
    EXPECT_EQ(field->field_background, bg_playable_1p_court);
    EXPECT_TRUE(SameRect(battle_bg_src_rect, court_bg_src_rect));
    EXPECT_EQ(battle_offset_record.surface, offset_court);
    EXPECT_TRUE(SameRect(battle_offset_record.src, offset_court_full_rect));
    EXPECT_TRUE(SameRect(battle_offset_record.dst, offset_court_pos_rect));
    EXPECT_TRUE(SameRect(battle_offset_src_rect, offset_court_src_rect));
    EXPECT_TRUE(SameRect(battle_offset_dst_rect, offset_court_dst_rect));

    EXPECT_EQ(testkit_GridText(field), "1-8-----\n 3------\n");
    const int counts[COLOUR_COUNT] = {0, 1, 0, 1, 0, 0, 0, 0}; // the neutral bubble is not counted
    for (int colour = 0; colour < COLOUR_COUNT; colour++) {
        EXPECT_EQ(field->colour_count[colour], counts[colour]) << "colour " << colour;
    }

    // The caption LEVEL 1 in small orange glyphs, then the play-area background five units outside the
    // grid, then every bubble (frame 0 of its sheet) in reading order.
    SDL_Surface* caption = font_sheets[0 * FONT_COLOUR_COUNT + 5];
    const int letters[] = {12, 5, 22, 5, 12};
    for (int k = 0; k < 5; k++) {
        int i = FindFill(caption, 447 - 150 + 16 * k, 1);
        ASSERT_GE(i, 0) << "glyph " << k;
        EXPECT_EQ(fill_queue[i].src.x, (letters[k] - 1) * 16);
    }
    int digit = FindFill(caption, 447 - 16, 1);
    ASSERT_GE(digit, 0);
    EXPECT_EQ(fill_queue[digit].src.x, (26 + 1) * 16);
    EXPECT_GE(FindFill(bg_plage_1j, 447 - 16, 1), 0); // the number first erases its place

    ASSERT_EQ(fill_count, digit + 5);
    const FillRecord* tail = &fill_queue[digit + 1];
    EXPECT_EQ(tail[0].surface, bg_playable_1p_court);
    EXPECT_TRUE(SameRect(tail[0].src, court_bg_src_rect));
    EXPECT_TRUE(SameRect(tail[0].dst, SDL_Rect{187, 35, court_bg_dst_rect.w, court_bg_dst_rect.h}));
    const struct {
        int value, x, y;
    } bubbles[] = {{1, 192, 40}, {8, 256, 40}, {3, 208, 68}};
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(tail[1 + k].surface, bubble_sheets[bubbles[k].value]) << "bubble " << k;
        EXPECT_TRUE(SameRect(tail[1 + k].src, SDL_Rect{0, 0, 32, 32})) << "bubble " << k;
        EXPECT_TRUE(SameRect(tail[1 + k].dst, SDL_Rect{static_cast<Sint16>(bubbles[k].x),
                                                       static_cast<Sint16>(bubbles[k].y), 32, 32}))
            << "bubble " << k;
    }
    EXPECT_TRUE(ScreenShows(bg_plage_1j));
}

TEST_F(Level, LongFieldFromAnLAndAnEmptyGrid)
{
    Write(1, "L\nF");
    LoadLevel(field);

    EXPECT_EQ(column_count, 17);
    EXPECT_EQ(field_width, 544);
    EXPECT_EQ(field->field_left, 48);
    EXPECT_EQ(field->field_right, 591);
    EXPECT_EQ(field->field_background, bg_playable_1p_long);
    EXPECT_TRUE(SameRect(battle_bg_src_rect, long_bg_src_rect));
    EXPECT_EQ(battle_offset_record.surface, offset_long);
    EXPECT_TRUE(SameRect(battle_offset_record.src, offset_long_full_rect));
    EXPECT_TRUE(SameRect(battle_offset_record.dst, offset_long_pos_rect));
    EXPECT_TRUE(SameRect(battle_offset_src_rect, offset_long_src_rect));
    EXPECT_TRUE(SameRect(battle_offset_dst_rect, offset_long_dst_rect));
    EXPECT_EQ(testkit_GridText(field), "");
    for (int colour = 0; colour < COLOUR_COUNT; colour++) {
        EXPECT_EQ(field->colour_count[colour], 0);
    }
    EXPECT_GE(FindFill(font_sheets[5], 591 - 150, 1), 0);
    EXPECT_EQ(fill_queue[fill_count - 1].surface, bg_playable_1p_long);
    EXPECT_EQ(fill_queue[fill_count - 1].dst.x, 43);
    EXPECT_TRUE(ScreenShows(bg_plage_2j));
}

// Every ten levels the journey moves to another world: its scene is behind the field and under the caption,
// whichever the field's width; the beach keeps its two scenes, one for each width.
TEST_F(Level, EachWorldOfTenLevelsHasItsScene)
{
    // The scenes are decoded at start-up: each is there before any level has shown it, so no level's
    // first frame decodes one (here the levels are read in another directory than the pictures).
    for (int world = 1; world < WORLD_COUNT; world++) {
        ASSERT_NE(world_backgrounds[world], nullptr) << world;
    }
    const struct {
        int number;
        const char* text;
        SDL_Surface* scene;
    } cases[] = {
        {10, "S\nF", bg_plage_1j},
        {10, "L\nF", bg_plage_2j},
        {11, "S\nF", chargement_WorldScene(1)},
        {20, "L\nF", chargement_WorldScene(1)},
        {55, "S\nF", chargement_WorldScene(5)},
        {100, "L\nF", chargement_WorldScene(9)},
        {101, "S\nF", bg_plage_1j},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        ASSERT_NE(c.scene, nullptr);
        Write(c.number, c.text);
        testkit_ClearQueues();
        level_number = c.number;
        LoadLevel(field);
        EXPECT_TRUE(ScreenShows(c.scene));
        EXPECT_EQ(level_screen_background, c.scene); // what the score and the notices beside it stand on
        EXPECT_GE(FindFill(c.scene, field->field_right - 16, 1), 0); // the caption's number is set on it
        std::remove(("levels/level" + std::to_string(c.number) + ".txt").c_str());
    }
}

TEST(LevelWorld, TenLevelsAWorldAndTheirNames)
{
    const int worlds[][2] = {{1, 0}, {10, 0}, {11, 1}, {20, 1}, {91, 9}, {100, 9}, {101, 0}, {0, 0}, {-7, 0}};
    for (const auto& c : worlds) {
        EXPECT_EQ(level_WorldOf(c[0]), c[1]) << "level " << c[0];
    }
    EXPECT_STREQ(level_WorldName(0), "BEACH");
    EXPECT_STREQ(level_WorldName(1), "CORAL REEF");
    for (int world = 0; world < LEVEL_WORLD_COUNT; world++) {
        const std::string name = level_WorldName(world);
        EXPECT_FALSE(name.empty()) << "world " << world;
        EXPECT_EQ(name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ "), std::string::npos) << name;
    }
    EXPECT_STREQ(level_WorldName(LEVEL_WORLD_COUNT), "");
    EXPECT_STREQ(level_WorldName(-1), "");
}

TEST_F(Level, MissingLevelFallsBackToLevelOneAndTheCountGoesOnFromThere)
{
    Write(1, "S\n1\nF");
    Write(2, "S\n2\nF");
    const struct {
        int asked, played;
        const char* grid;
    } steps[] = {{2, 2, "2-------\n"}, {3, 1, "1-------\n"}, {2, 2, "2-------\n"}, {-4, 1, "1-------\n"}};
    for (const auto& step : steps) {
        ClearGrid(field);
        testkit_ClearQueues();
        level_number = step.asked;
        LoadLevel(field);
        EXPECT_EQ(level_number, step.played) << "asked " << step.asked;
        EXPECT_EQ(testkit_GridText(field), step.grid) << "asked " << step.asked;
        // The caption shows the level actually played.
        int digit = FindFill(font_sheets[5], field->field_right - 16, 1);
        ASSERT_GE(digit, 0);
        EXPECT_EQ(fill_queue[digit].src.x, (26 + step.played) * 16);
    }
}

// The name a level chooser shows, the count of levels it offers, and the name of the level being played.
TEST_F(Level, NamesAndCountComeFromTheFilesThatExist)
{
    Write(1, "S First Steps\n1\nF");
    Write(2, "L\n2\nF");
    Write(4, "S Beyond A Gap\n4\nF");
    EXPECT_EQ(level_CountLevels(), 2);

    const struct {
        int number;
        int found;
        const char* name;
    } cases[] = {{1, 1, "First Steps"}, {2, 1, ""}, {3, 0, ""}, {0, 0, ""}};
    for (const auto& c : cases) {
        char name[LEVELFILE_NAME_SIZE] = "stale";
        EXPECT_EQ(level_ReadName(c.number, name, sizeof name), c.found) << c.number;
        EXPECT_STREQ(name, c.name) << c.number;
    }
    char small[6];
    EXPECT_EQ(level_ReadName(1, small, sizeof small), 1);
    EXPECT_STREQ(small, "First");

    level_number = 1;
    LoadLevel(field);
    EXPECT_STREQ(level_name, "First Steps");
    level_number = 2;
    LoadLevel(field);
    EXPECT_STREQ(level_name, "");

    fs::remove_all("levels");
    EXPECT_EQ(level_CountLevels(), 0);
}

// The exact message as a regular expression.
std::string Literal(const std::string& text)
{
    std::string pattern;
    for (char c : text) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) {
            pattern += '\\';
        }
        pattern += c;
    }
    return pattern;
}

std::string Rows(int count)
{
    std::string text;
    for (int r = 0; r < count; r++) {
        text += (r % 2) ? " 2\n" : "1\n";
    }
    return text;
}

TEST_F(Level, MalformedFilesEndTheProgramWithTheirMessage)
{
    const std::string prefix = "Dans le fichier main.c (lecture du fichier \"levels/level";
    const struct {
        const char* name;
        int number;
        std::string file;
        std::string message;
    } cases[] = {
        {"Windows line ends", 1, "S\r\n1\r\nF", prefix + "1.txt\"), code ascii: 13 non attendu\n"},
        {"end of file before F", 1, "S\n1\n", prefix + "1.txt\"), code ascii: -1 non attendu\n"},
        {"a byte outside the format", 2, "S\n19\nF", prefix + "2.txt\"), code ascii: 57 non attendu\n"},
        {"a byte above 127", 1, "S\n\xb5\nF", prefix + "1.txt\"), code ascii: 181 non attendu\n"},
        {"a first line that never ends", 1, "S Heart",
         prefix + "1.txt\"), ligne 1: fin du fichier avant la fin de la premi\xe8re ligne\n"},
        {"an empty file", 1, "",
         prefix + "1.txt\"), ligne 1: fin du fichier avant la fin de la premi\xe8re ligne\n"},
        {"a row too long", 1, "S\n1\n 2222 2222\nF",
         prefix + "1.txt\"), ligne 3: la rang\xe9"
                  "e 1 a plus de 7 cases\n"},
        {"a long row too long", 1, "L\n012345670123456701\nF",
         prefix + "1.txt\"), ligne 2: la rang\xe9"
                  "e 0 a plus de 17 cases\n"},
        {"a fifteenth row", 1, "S\n" + Rows(14) + "1\nF",
         prefix + "1.txt\"), ligne 16: plus de 14 rang\xe9"
                  "es\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all("levels");
        fs::create_directory("levels");
        Write(1, "S\n1\nF");
        Write(c.number, c.file);
        level_number = c.number;
        EXPECT_EXIT(LoadLevel(field), testing::ExitedWithCode(1), Literal(c.message));
    }
}

TEST_F(Level, MissingFirstLevelEndsTheProgram)
{
    level_number = 5;
    EXPECT_EXIT(
        LoadLevel(field), testing::ExitedWithCode(1),
        Literal("Dans le fichier main.c (lecture du fichier \"levels/level1.txt\"): Impossible d'ouvrir le "
                "fichier. Raison: No such file or directory\n"));
}

// A level file that exists but cannot be read is an error naming the file and the reason, both when its
// level starts and at start-up; it never sends the player back to level 1.
TEST_F(Level, UnreadableLevelEndsTheProgramNamingTheFileAndTheReason)
{
    const std::string prefix =
        "Dans le fichier main.c (lecture du fichier \"levels/level2.txt\"): Impossible "
        "d'ouvrir le fichier. Raison: ";
    const struct {
        const char* name;
        void (*make)();
        std::string reason;
    } cases[] = {
        {"a directory", [] { fs::create_directory("levels/level2.txt"); }, "Is a directory"},
        {"a link to itself", [] { fs::create_symlink("level2.txt", "levels/level2.txt"); },
         "Too many levels of symbolic links"},
        {"a named pipe, which would block", [] { mkfifo("levels/level2.txt", 0600); }, "not a regular file"},
        {"no permission",
         [] {
             Write(2, "S\n1\nF");
             fs::permissions("levels/level2.txt", fs::perms::none);
         },
         "Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (geteuid() == 0 && c.reason == "Permission denied") {
            std::puts("skipped: no permission stops root from reading a file");
            continue;
        }
        fs::remove_all("levels");
        fs::create_directory("levels");
        Write(1, "S\n1\nF");
        c.make();
        level_number = 2;
        EXPECT_EXIT(LoadLevel(field), testing::ExitedWithCode(1), Literal(prefix + c.reason + "\n"));
        EXPECT_EXIT(level_CheckAllLevels(), testing::ExitedWithCode(1), Literal(prefix + c.reason + "\n"));
    }
}

// At start-up every level is read up to the first missing number: a sound set passes, and a fault in
// the thirtieth stops the program with the message the level would give when it starts, and its line.
TEST_F(Level, StartUpCheckReadsEveryLevelAndStopsAtTheFirstFault)
{
    for (int number = 1; number <= 30; number++) {
        Write(number, "S\n1\n 2\nF");
    }
    level_CheckAllLevels(); // returns
    Write(30, "S\r\n1\r\n 2\r\nF");
    Write(32, "not a level, never reached: 31 is missing");
    EXPECT_EXIT(
        level_CheckAllLevels(), testing::ExitedWithCode(1),
        Literal("Dans le fichier main.c (lecture du fichier \"levels/level30.txt\"), code ascii: 13 non "
                "attendu\n  \xe0 la ligne 2\n"));

    fs::remove("levels/level1.txt");
    EXPECT_EXIT(level_CheckAllLevels(), testing::ExitedWithCode(1), Literal("levels/level1.txt"));

    // The levels we ship.
    fs::current_path(root);
    level_CheckAllLevels();
}

} // namespace
