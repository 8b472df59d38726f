// The ride modes: the control alien the hero rides drives him instead of
// his own feet.
#pragma once

#include "shell/types.h"

struct Alien;

// What the rides keep between frames outside the hero's records.
struct RideState {
  // The strike run's remaining view distance: 50.0 when a craft is first
  // flown, falling by 25 a second; at 0 the run is over.
  f32 strike_view_distance;
  // The craft the distance belongs to: another craft starts a new run.
  const Alien* strike_craft;
  i32 strike_frame;  // the level frame it was last flown in
  // The snowboard ridden, the level frame it was last ridden in, and the
  // direction of its path where the board last moved along it.
  const Alien* board;
  i32 board_frame;
  f32 board_path_heading;
  // Frames the board has been off the ground, kept from ride to ride.
  i32 board_air_frames;
};

extern RideState ride_state;

// One frame of each ride, run by hero control by the ride's mode.
void hero_ride_xd();
void hero_ride_board();
void hero_ride_strike();
// The hero mounts the strike craft: its run starts at the full view
// distance.
void ride_strike_start(const Alien& craft);

// The strike craft's sight and bomb count, drawn by the level HUD while the
// craft is flown.
void hero_strike_hud();
