// Launcher turning and shot flight: the path is walked pixel by pixel, bounced off the walls, and
// stopped at the ceiling or next to a resting bubble. The double arithmetic follows a fixed order,
// because which cell a shot lands in depends on the last bit.
#include "board/flight.h"

#include <cmath>

#include "base/timer.h"
#include "board/landing.h"
#include "sound/sound.h"

// Called by the battle loop once per frame for each field played on this machine, field mutex held.
void UpdateLauncher(PlayerField* field)
{
    field->angle = field->angle + field->turn_rate * frame_scale;
    if (field->angle < LAUNCHER_MIN_ANGLE) {
        field->angle = LAUNCHER_MIN_ANGLE;
    }
    if (field->angle > LAUNCHER_MAX_ANGLE) {
        field->angle = LAUNCHER_MAX_ANGLE;
    }
    if (field->shot_flying == 1) {
        MoveShot(field);
    }
}

// One frame of flight, called by UpdateLauncher while the shot flies.
void MoveShot(PlayerField* field)
{
    double ox = field->shot_x;
    double oy = field->shot_y;
    field->prev_shot_x = ox;
    field->prev_shot_y = oy;
    field->shot_x = ox + (field->shot_speed * std::cos(field->shot_angle * DEG_TO_RAD)) * frame_scale;
    field->shot_y = oy + (field->shot_speed * std::sin(field->shot_angle * (-DEG_TO_RAD))) * frame_scale;

    // Samples one pixel apart along the major axis, so that no bubble is skipped.
    double dx = std::fabs(field->shot_x - ox);
    double dy = std::fabs(field->shot_y - oy);
    double step_x;
    double step_y;
    int steps;
    if (dx > dy) {
        step_x = 1.0;
        step_y = dy / dx;
        steps = static_cast<int>(dx);
    } else {
        // A shot that did not move (frame_scale 0) takes its one sample at the new position itself.
        step_x = dy > 0.0 ? dx / dy : 0.0;
        step_y = 1.0;
        steps = static_cast<int>(dy);
    }
    int dir = field->shot_x < ox ? -1 : 1;
    if (steps == 0) {
        steps = 1;
    }

    for (int i = 1; i <= steps; i++) {
        double rx;
        double ry;
        if (i == steps) {
            rx = field->shot_x - field->field_left;
            ry = field->shot_y - field->field_top;
        } else {
            // The path is always walked upward.
            rx = (dir * i) * step_x + ox - field->field_left;
            ry = oy - i * step_y - field->field_top;
        }

        // At a wall the shot stops where its path touched it (at the right wall its x is then
        // field_right - 31), mirrored, and the rest of the frame's movement is dropped.
        double wall_x = rx;
        double wall_y = field->field_top + ry;
        if (flight_MirrorAtWall(&wall_x, &wall_y, &field->shot_angle) != WALL_NONE) {
            field->shot_x = field->field_left + wall_x;
            field->shot_y = wall_y;
            sound_Play(SOUND_BOUNCE, 0, field_MiddleX(field));
            return;
        }

        double cx = rx + BUBBLE_SIZE / 2;
        double cy = ry + BUBBLE_SIZE / 2;
        CellRef cell = flight_CellUnder(field, cx, cy);

        // The ceiling comes first: a bubble whose top reaches it lands in row 0 whatever is beside it.
        if (ry <= 0 || ShotHitsGrid(field, cx, cy, cell.column, cell.row)) {
            LandShot(field, cell.column, cell.row);
            return;
        }
    }
}

int ShotHitsGrid(const PlayerField* field, double centre_x, double centre_y, int column, int row)
{
    if (ShotHitsCell(field, centre_x, centre_y, column, row)) {
        return 1;
    }
    for (int k = 0; k < NEIGHBOUR_COUNT; k++) {
        CellRef n = field_Neighbour(field, column, row, k);
        if (ShotHitsCell(field, centre_x, centre_y, n.column, n.row)) {
            return 1;
        }
    }
    return 0;
}

int ShotHitsCell(const PlayerField* field, double centre_x, double centre_y, int column, int row)
{
    // Neutral and transparent bubbles stop a shot like any other.
    if (!IsCellOccupied(field, column, row)) {
        return 0;
    }
    int cell_x = column * CELL_WIDTH + BUBBLE_SIZE - (CELL_WIDTH / 2) * ((row + field->row_parity + 1) % 2);
    int cell_y = row * ROW_HEIGHT + BUBBLE_SIZE / 2;
    return GetDistance(centre_x, centre_y, cell_x, cell_y) < COLLISION_DISTANCE ? 1 : 0;
}

double GetDistance(double x1, double y1, double x2, double y2)
{
    double a = x1 - x2;
    double b = y1 - y2;
    return std::sqrt(a * a + b * b);
}

void flight_Fire(PlayerField* field, double angle)
{
    field->shot_flying = 1;
    field->shot_speed = SHOT_SPEED; // a penalty bubble may have flown last, faster
    field->shot_angle = angle;
    sound_Play(SOUND_LAUNCH, 0, field_MiddleX(field));
}
