// Room level/events: level events and their views, the air strike, the end-of-level tornado, the finish.
//
// Level-event views: scripted scenes in which a fixed or moving camera
// watches one Alien (a gun turret, a boss, the ship of the finale) while the
// hero stands still and only a chosen set of Aliens keeps moving. A script
// selects the scene with a level-event command; while the hero's
// EventViewMode is non-zero the level frame runs EventViewFrame instead of
// its own frame.
#pragma once

#include "render/scene_walk.h"
#include "shell/types.h"

struct Alien;
struct Arena;

// The values of HeroDamp::EventViewMode.
enum EventViewModeValue : i32 {
  EVENT_VIEW_NONE = 0,
  EVENT_VIEW_XBN = 52,       // the orbiting camera watches the Alien "XBN"
  EVENT_VIEW_GUN = 61,       // a fixed camera watches "XGUNTAM"
  EVENT_VIEW_AIRSTRIKE = 71, // after an air strike: the hero is drawn
  EVENT_VIEW_FINALE = 81,    // the finale is requested: nothing more runs here
  EVENT_VIEW_POINT_A = 91,   // fixed camera positions watching the commanding Alien
  EVENT_VIEW_POINT_B = 93,
};

// Camera states of the scene camera.
enum : i32 {
  EV_ORBIT = 0,         // approach
  EV_FOLLOW_CLOSE = 1,  // 1..10 follow behind the object
  EV_FOLLOW_RISE = 2,
  EV_FOLLOW_LAST = 10,
  EV_FIXED = 11,        // the stored position, heading and pitch
  EV_FIXED_POINT = 12,  // a fixed position looking at the object
};

// Frames of smooth blending after a state change.
constexpr i32 EV_BLEND_FRAMES = 1800;

struct EventCameraState {
  i32 ev_state;    // camera state
  i32 ev_blend;    // frames left of smooth blending
  f32 ev_heading;  // degrees (the backdrop's convention: 90 - a world heading)
  Alien* ev_object;  // the watched Alien
  f32 ev_pitch;    // degrees, positive looking down
  f32 ev_dist;     // camera distance as computed by the current state
  f32 ev_pos[3];   // camera position
};

extern EventCameraState event_camera;

// What the scene calls outside level play's own records, in one record so
// that a test can watch the calls. An entry that is null is a routine the
// game does not have yet: nothing is called.
struct EventViewServices {
  void (*out_of_time_check)();
  void (*airstrike_run)(i32 mode);
  void (*chunks_frame)(Arena* arena);
  void (*fan_update)(Arena* arena);
  void (*draw_backdrop)();
  void (*draw_arena_event)(Arena* arena);
  void (*hud_draw)();
  void (*SndUpdate)(const f32* listener);
  void (*palette_brighten)(int amount, int extra_red);
  void (*palette_flush)();
  void (*present_frame)();
  void (*present_frame_at)(int x, int y, int previous_x, int previous_y);
  void (*frame_clock_step)();
  void (*RequestFinish)(int with_opening);
};

extern EventViewServices event_view_services;
// Back to the game's routines.
void event_view_services_reset();

// The level-event command `number` issued by the script of `alien`;
// numbers without a scene are ignored.
void LevelEventCommand(Alien* alien, i32 number);
// Command 51: runs the air strike, then shows the hero at the Alien's place.
void event_airstrike_view(Alien* alien);
// The hero leaves the sniper view and stops firing as a scene begins.
void event_view_enter();

// One frame of the scene, in place of the level frame.
void EventViewFrame();
// One step of the scene camera; fills the CameraBlock.
void EventCamera();
// The scene's reduced update of one Alien: script, path, motion, gravity,
// step and animation.
void event_object_update(Alien* alien);
// Draws an Arena with the scene's objects.
void draw_arena_event(Arena* arena);

// The object list of the scene's arena pass (the hero, the chosen aliens,
// the chunks), at most SCENE_OBJECTS_MAX - 1 entries; the count. Exposed
// for tests.
i32 event_scene_objects(Arena* arena, SceneObject* objects, i32 room);
