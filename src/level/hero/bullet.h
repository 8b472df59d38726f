// The hero's special-weapon shots: at most three under way at once, each
// with its own flight behaviour and inset view.
#pragma once

#include <array>
#include <span>

#include "shell/types.h"

constexpr int BULLET_COUNT = 3;
constexpr size_t BULLET_PACKET_SIZE = 252;

struct Alien;
struct AlienType;
struct Arena;
struct ModelPart;
struct SceneObject;

enum BulletState : i32 {
  BULLET_FREE = 0,
  BULLET_FLYING = 1,
  BULLET_KILLED = 2,   // a direct hit killed an alien
  BULLET_STRUCK = 3,   // a direct hit on an alien that survived
  BULLET_OVER = 4,     // ended without a hit (wall, floor, time)
  BULLET_EXPLODED = 5,
};

// The special weapons; 5 is the air strike, which makes no Bullet.
enum WeaponKind : i32 {
  WEAPON_PLAIN = 0,
  WEAPON_HOMING = 1,
  WEAPON_GRENADE = 2,
  WEAPON_HOMING_GRENADE = 3,
  WEAPON_LOBBED = 4,
  WEAPON_STRIKE = 5,
};

struct Bullet;
using BulletBehaviour = void (*)(Bullet& bullet);

// Bit of `bullet_flags`.
constexpr u8 BULLET_ON_PATH = 0x01;  // a script put it on a path: no collisions, no hits

struct Bullet {
  i32 state;  // BulletState; 0 = the entry is free
  f32 heading;  // degrees 0..360
  f32 pitch;    // degrees, positive down
  f32 spin;     // roll of the plain bullet's model
  i32 life;     // frames of flight left
  i32 linger;   // frames the finished shot's inset stays up
  Arena* arena;  // where it was fired
  AlienType* type;  // its model
  f32 pos[3];
  i32 screen_box[4];   // x0, y0, x1, y1 of the projected model
  f32 depth_range[2];  // nearest, farthest camera depth of its box corners
  f32 view_matrix[12];
  f32 matrix[12];
  f32 bounds[6];
  f32 cam_dist;  // the inset camera's distance behind the shot
  f32 cam_eye[3];
  f32 cam_zoom;  // 2.0 at firing, falling to 1.0
  i32 kind;      // WeaponKind 0..4
  BulletBehaviour behaviour;
  Alien* target;
  ModelPart* target_part;  // none: the whole body
  i32 part_index;  // of target_part; on a path: the path's offset in the command file
  f32 speed;       // horizontal speed a second; on a path: the path time
  f32 turn_rate;   // homing turn rate, degrees a second
  f32 spare;
  f32 vz;           // vertical speed of the lobbed grenade, up
  i32 static_frame;  // frame of the noise shown after a miss
  u8 bullet_flags;
};

extern std::array<Bullet, BULLET_COUNT> bullets;
// The Bullet a lobbed grenade's ground contact concerns while its face
// group's script runs (script opcode 28 reads it), else none.
extern Bullet* current_bullet;

// Clears the table (level load).
void bullets_clear();
// Fires the selected special weapon from the sniper scope.
void bullet_fire();
// A homing shot lets go of what goes from under it: of its target when the
// alien's record is freed (it may be handed to another alien at once), of
// the part it aims at when the alien gives its model up (it then aims at
// the body).
void bullets_forget_target(const Alien* alien);
void bullets_forget_target_part(const Alien* alien);
// The explosion of a grenade: the blast (aliens and scenery, then the hero
// at half damage) and its effect.
void bullet_explode(Bullet& bullet, i32 damage, f32 radius, Alien* struck);

// The flight behaviours.
void bullet_fly_straight(Bullet& bullet);
void bullet_fly_homing(Bullet& bullet);
void bullet_fly_lobbed(Bullet& bullet);
void bullet_follow_path(Bullet& bullet);
// Turns toward the point; returns |pitch error| + |heading error| before
// the turn.
f32 bullet_steer(Bullet& bullet, const f32 point[3]);
// The follow camera after a hit.
void bullet_eye_update(Bullet& bullet);

// Behaviour codes of the saved form: 0 straight, 1 homing, 2 lobbed, 3
// path; anything unknown is straight.
i32 bullet_callback_code(BulletBehaviour behaviour);
BulletBehaviour bullet_callback_from_code(i32 code);
// Gives a used entry its model type back from its kind.
void bullet_restore_types(Bullet& bullet);
// The 252-byte saved form of a Bullet: the arena and target as serials, the
// type as 0, the behaviour as its code.
void bullet_packet_write(const Bullet& bullet, std::span<u8, BULLET_PACKET_SIZE> out);
// Back from the saved form; 0 when the packet holds what no Bullet can (an
// unknown arena, target, state or kind), the Bullet then left free.
int bullet_packet_read(std::span<const u8, BULLET_PACKET_SIZE> in, Bullet& bullet);
// The three "BULL" packets on the open save file; 1 when all were written
// or read whole. A load that fails leaves no shot in flight.
int bullets_save();
int bullets_load();

// Drawing: the world box, screen box and depths of a flying shot, and its
// draw callback (the object's model is the Bullet).
void bullet_bounds(Bullet& bullet);
void bullet_draw(SceneObject& object);
// The three inset windows: pass 0 draws the flights, pass 1 the overlays of
// finished shots.
void bullet_insets_draw(int pass);

// Fires the selected special weapon (the sniper view's fire key).
void bullet_fire();
// One frame of a shot in use.
void bullet_update(Bullet& bullet);
// A lobbed grenade that has just touched ground follows the path from now
// on (the scripts of the face groups it hits call this).
void bullet_switch_behaviour(const u8* path);
