// The ride modes: the control alien the hero rides drives him instead of
// his own feet.
#pragma once

// One frame of each ride, run by hero control by the ride's mode.
void hero_ride_xd();
void hero_ride_board();
void hero_ride_strike();
