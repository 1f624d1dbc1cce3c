// The field layout before each match and the rectangle templates sized from the pictures.
#include <gtest/gtest.h>

#include "battle/match.h"
#include "board/field.h"
#include "board/level.h"
#include "display/chargement.h"
#include "display/display.h"
#include "frame/frame.h"

namespace {

// Creates a 16-bit software surface with zero masks. These tests read only its size and its
// pointer.
SDL_Surface* Picture(int w, int h)
{
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0, 0, 0, 0);
}

// Pictures of distinct sizes, so that a template sized from the wrong one shows.
class Layout : public ::testing::Test {
  protected:
    // Each global picture gets a different size, so a template sized from the wrong picture shows
    // up as a wrong number. display_SetTemplateSizes reads these pictures, so it is called after
    // every one of them is assigned.
    void SetUp() override
    {
        bg_playable_1p_court = Picture(128, 110);
        bg_playable_1p_long = Picture(272, 111);
        bg_playable_2p_gauche = Picture(128, 112);
        bg_playable_2p_droite = Picture(128, 113);
        rond_angle = Picture(7, 8);
        offset_court = Picture(131, 9);
        offset_long = Picture(275, 10);
        malus1 = Picture(11, 12);
        malus2 = Picture(13, 14);
        btn_1joueur_off = Picture(75, 76);
        ip_fond = Picture(100, 17);
        display_SetTemplateSizes();
    }

    // FreeAllSurfaces releases the pictures, and SetUp creates fresh ones for the next test.
    void TearDown() override
    {
        FreeAllSurfaces();
    }
};

// Checks only the width and height. The name labels any failure.
void ExpectSize(const SDL_Rect& rect, int w, int h, const char* name)
{
    EXPECT_EQ(rect.w, w) << name;
    EXPECT_EQ(rect.h, h) << name;
}

} // namespace

TEST_F(Layout, TemplatesTakeTwiceTheirPicturesPixelSize)
{
    // Each template doubles its picture: the 128x110 court background gives 256x220, the 7x8
    // corner gives 14x16, and the 75x76 button gives 150x152. The bubble, glyph, pix and
    // full-screen templates have fixed sizes that do not depend on any picture.
    struct Case {
        const SDL_Rect* rect;
        const char* name;
        int w, h;
    };
    const Case cases[] = {
        {&court_bg_src_rect, "court_bg_src", 256, 220},
        {&court_bg_dst_rect, "court_bg_dst", 256, 220},
        {&long_bg_src_rect, "long_bg_src", 544, 222},
        {&long_bg_dst_rect, "long_bg_dst", 544, 222},
        {&rond_angle_src_rect, "rond_src", 14, 16},
        {&rond_angle_full_rect, "rond_full", 14, 16},
        {&rond_angle_dst_rect, "rond_dst", 14, 16},
        {&rond_angle_pos_rect, "rond_pos", 14, 16},
        {&offset_court_src_rect, "court_src", 262, 18},
        {&offset_court_full_rect, "court_full", 262, 18},
        {&offset_court_dst_rect, "court_dst", 262, 18},
        {&offset_court_pos_rect, "court_pos", 262, 18},
        {&offset_long_src_rect, "long_src", 550, 20},
        {&offset_long_full_rect, "long_full", 550, 20},
        {&offset_long_dst_rect, "long_dst", 550, 20},
        {&offset_long_pos_rect, "long_pos", 550, 20},
        {&malus1_src_rect, "malus1_src", 22, 24},
        {&malus1_dst_rect, "malus1_dst", 22, 24},
        {&malus1_erase_rect, "malus1_erase", 22, 24},
        {&malus2_src_rect, "malus2_src", 26, 28},
        {&malus2_dst_rect, "malus2_dst", 26, 28},
        {&malus2_erase_rect, "malus2_erase", 26, 28},
        {&button_src_rect, "button_src", 150, 152},
        {&button_dst_rect, "button_dst", 150, 152},
        {&ip_fond_src_rect, "ip_fond_src", 200, 34},
        {&ip_fond_dst_rect, "ip_fond_dst", 200, 34},
        {&bubble_src_rect, "bubble_src", 32, 32},
        {&patch_dst_rect, "patch_dst", 32, 32},
        {&pix_src_rect, "pix_src", 75, 75},
        {&pix_patch_dst_rect, "pix_patch_dst", 75, 75},
        {&text_erase_rect, "text_erase", 320, 32},
        {&glyph_erase_rect, "glyph_erase", 16, 32},
        {&ip_glyph_src_rect, "ip_glyph_src", 16, 32},
        {&glyph32_dst_rect, "glyph32_dst", 32, 64},
        {&glyph64_src_rect, "glyph64_src", 64, 128},
        {&wave_erase_rect, "wave_erase", 32, 64},
        {&full_screen_rect, "full_screen", 640, 480},
    };
    for (const Case& c : cases) {
        ExpectSize(*c.rect, c.w, c.h, c.name);
    }
    // Both offset sources start 5 pixels in. The full-screen rectangle sits at the origin.
    EXPECT_EQ(offset_court_src_rect.x, 5);
    EXPECT_EQ(offset_long_src_rect.x, 5);
    EXPECT_EQ(full_screen_rect.x, 0);
    EXPECT_EQ(full_screen_rect.y, 0);
}

// Leaves behind the state of a long solo level: 17 columns, 544 pixels wide, moved field edges,
// scores, ceiling drops and the aim guide. Laying out a versus-CPU match must undo all of it.
TEST_F(Layout, DuelAfterASoloGameGetsTheDuelGeometry)
{
    // What a long solo level leaves behind.
    player1_field.field_left = 16;
    player1_field.field_right = 559;
    player1_field.field_top = 12;
    player1_field.battles_won = 3;
    player2_field.battles_won = 2;
    player2_field.ceiling_drops = 5;
    column_count = 17;
    field_width = 544;
    aim_guide_on = 1;

    game_mode = MODE_VERSUS_CPU;
    frame_LayOutFields();

    // The two fields are 256 pixels wide each: 40 to 295 and 344 to 599.
    EXPECT_EQ(player1_field.field_left, 40);
    EXPECT_EQ(player1_field.field_right, 295);
    EXPECT_EQ(player2_field.field_left, 344);
    EXPECT_EQ(player2_field.field_right, 599);
    EXPECT_EQ(player1_field.field_top, 40);
    EXPECT_EQ(player2_field.field_top, 40);
    EXPECT_EQ(player2_field.field_bottom, 2 * 110 + 29);
    // Both players get a shot speed of 10. Battles won and ceiling drops go back to 0, and the aim
    // guide is switched off.
    EXPECT_EQ(player1_field.shot_speed, 10);
    EXPECT_EQ(player2_field.shot_speed, 10);
    EXPECT_EQ(player1_field.battles_won, 0);
    EXPECT_EQ(player2_field.battles_won, 0);
    EXPECT_EQ(player1_field.side, 1);
    EXPECT_EQ(player2_field.side, 2);
    EXPECT_EQ(player2_field.ceiling_drops, 0);
    // The short layout is restored: 8 columns of 32 pixels make 256.
    EXPECT_EQ(column_count, 8);
    EXPECT_EQ(field_width, 256);
    EXPECT_EQ(aim_guide_on, 0);
    // Each side takes its own duel background picture.
    EXPECT_EQ(player1_field.field_background, bg_playable_2p_gauche);
    EXPECT_EQ(player2_field.field_background, bg_playable_2p_droite);

    // The battle templates take the court sizes, and the battle offset record draws from
    // offset_court with 262x18 rectangles.
    ExpectSize(battle_bg_src_rect, 256, 220, "battle_bg_src");
    ExpectSize(battle_bg_dst_rect, 256, 220, "battle_bg_dst");
    EXPECT_EQ(battle_offset_src_rect.x, 5);
    ExpectSize(battle_offset_src_rect, 262, 18, "battle_offset_src");
    EXPECT_EQ(battle_offset_record.surface, offset_court);
    ExpectSize(battle_offset_record.src, 262, 18, "battle_offset_record.src");
    ExpectSize(battle_offset_record.dst, 262, 18, "battle_offset_record.dst");
}

TEST_F(Layout, SoloStartsFromLevelZeroWithNoEffectsLeft)
{
    // Leftover effects, parity, penalties and a later level number, which solo layout must clear
    // before level 0 starts.
    player1_field.effects.pop_effect_count = 4;
    player1_field.effects.fall_effect_count = 9;
    player1_field.row_parity = 1;
    player1_field.penalty_left = 3;
    level_number = 6;
    player1_field.field_left = 40;

    game_mode = MODE_SOLO;
    frame_LayOutFields();

    EXPECT_EQ(level_number, 0);
    EXPECT_EQ(player1_field.effects.pop_effect_count, 0);
    EXPECT_EQ(player1_field.effects.fall_effect_count, 0);
    EXPECT_EQ(player1_field.row_parity, 0);
    EXPECT_EQ(player1_field.penalty_left, 0);
    EXPECT_EQ(player1_field.field_left, 40); // the level file lays the solo field out
}
