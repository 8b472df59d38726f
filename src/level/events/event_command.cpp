// The level-event commands: the scripts' way into a scene, its camera
// set-up and its end.
#include <cmath>
#include <cstring>

#include "alien/alien.h"
#include "alien/actors/alien_type.h"
#include "level/events/airstrike.h"
#include "level/traverse/arena.h"
#include "level/events/event_view.h"
#include "level/hero/hero.h"
#include "shell/files/name_compare.h"
#include "shell/vec_maths.h"

EventCameraState event_camera{};

namespace {

EventCameraState& ev = event_camera;

// The first living Alien of the hero's Arena whose type bears the name.
Alien* find_alive(const char* type_name) {
  Arena* arena = hero_damp.current_arena;
  for (Alien* a = arena ? arena->alien_chain : nullptr; a; a = a->next)
    if (a->alive && a->type && name_equal(a->type->name, type_name)) return a;
  return nullptr;
}

void set_pos(f32 x, f32 y, f32 z) {
  ev.ev_pos[0] = x;
  ev.ev_pos[1] = y;
  ev.ev_pos[2] = z;
}

// Command 52: the orbiting camera on the XBN.
void watch_xbn() {
  Alien* a = find_alive("XBN");
  if (!a) return;
  event_view_enter();
  hero_damp.EventViewMode = EVENT_VIEW_XBN;
  ev.ev_object = a;
  ev.ev_state = EV_ORBIT;
}

// Command 61: a fixed camera 45 units in front of the gun, looking back at it.
void watch_gun() {
  Alien* a = find_alive("XGUNTAM");
  if (!a) return;
  event_view_enter();
  hero_damp.EventViewMode = EVENT_VIEW_GUN;
  ev.ev_object = a;
  ev.ev_state = EV_FIXED;
  ev.ev_dist = 45.0f;
  f32 s, c;
  sin_cos(a->heading, s, c);
  set_pos(a->pos[0] + 45.0f * c, a->pos[1] + 45.0f * s, a->pos[2] + 3.0f);
  ev.ev_pitch = -20.0f;
  ev.ev_heading = (90.0f - a->heading) + 180.0f;
}

// Commands 91 and 93: a fixed point watching the commanding Alien.
void watch_from(Alien* alien, i32 mode, f32 x, f32 y, f32 z) {
  ev.ev_object = alien;
  event_view_enter();
  hero_damp.EventViewMode = mode;
  ev.ev_state = EV_FIXED_POINT;
  set_pos(x, y, z);
}

}  // namespace

void event_view_enter() {
  hero_reset();
  if (hero_damp.gun_on) {
    hero_damp.gun_on = 0;
    hero_loop_sound(0);
  }
}

void event_airstrike_view(Alien* alien) {
  if (event_view_services.airstrike_run) event_view_services.airstrike_run(1);
  HeroDamp& d = hero_damp;
  if (d.fade_in_pending) fade_in_from_black(1);
  d.pos = {alien->pos[0], alien->pos[1], alien->pos[2]};
  d.heading = alien->heading;
  alien->pos[1] += 4.0f;
  ev.ev_object = alien;
  ev.ev_dist = 10.0f;
  set_pos(d.pos.x - 10.0f, d.pos.y, d.pos.z + 8.0f);
  ev.ev_pitch = 0.0f;
  ev.ev_heading = 90.0f - d.heading;
  d.state = d.anim_state = 100;
  d.anim_frame = 0;
  d.EventViewMode = EVENT_VIEW_AIRSTRIKE;
}

void LevelEventCommand(Alien* alien, i32 number) {
  HeroDamp& d = hero_damp;
  switch (number) {
    case 51:
      if (alien) event_airstrike_view(alien);
      break;
    case 52: watch_xbn(); break;
    case 53:
    case 92: d.EventViewMode = EVENT_VIEW_NONE; break;
    case 55: ev.ev_state = EV_FOLLOW_RISE; break;
    case 61: watch_gun(); break;
    case 81:
      d.EventViewMode = EVENT_VIEW_FINALE;
      if (event_view_services.RequestFinish) event_view_services.RequestFinish(1);
      break;
    case 91: watch_from(alien, EVENT_VIEW_POINT_A, -121.0f, 3347.0f, -350.0f); break;
    case 93: watch_from(alien, EVENT_VIEW_POINT_B, 1158.0f, 5006.0f, 315.0f); break;
    default: break;  // 54 and every number without a scene
  }
}
