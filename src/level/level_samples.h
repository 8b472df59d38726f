// The samples that hero, weapon and alien code play, looked up once by name
// in the level's sound set when a level loads and kept for the level; a
// name the set lacks leaves its sample none.
#pragma once

struct SndSample;

struct LevelSamples {
  SndSample *sniper_shot, *sniper_on, *sniper_off, *breath, *multi_fire, *gatt_fire;
  SndSample *rico1, *rico2, *rico3, *alert, *aldie;
  SndSample *chute_out, *chute_in, *chute_on, *land;
  SndSample *foot1, *foot2, *foot3, *foot4;
  SndSample *explode, *grunt_fire, *apple, *dummy, *cow, *snip_reload, *runner, *fan, *tornado;
  SndSample *raspberry, *zoom_begin, *zoom, *wmib, *bones, *collect;
};

extern LevelSamples level_samples;
