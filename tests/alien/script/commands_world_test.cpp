// Commands of the first range on the world: face-group states and hit
// scripts, the shown arena, teleports of the hero, the sniper zoom, the
// slime sprites an Alien carries, and the sounds it plays.
#include "alien/script/commands.h"
#include "alien/script/command_fixture.h"
#include "level/traverse/camera.h"
#include "level/effects/chunk.h"
#include "level/hero/sniper.h"
#include "render/palette_fx.h"
#include "render/triangle.h"
#include "alien/sound_fixture.h"

namespace {

// Gives the commands a chunk pool, an empty chunk list in arena 0 and palette services that need
// no display. CommandTest::SetUp() runs before the additions here and CommandTest::TearDown()
// after their removal, so the code in between works on what the base class has set up.
class WorldTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    DetailFlag = 1;  // high detail: the scripts' detail-only effects run
    chunk_pool_init();
    arena(0).chunks = ChunkList{nullptr, nullptr, &arena(0)};
    // Counts palette writes instead of carrying them out, so a test can check the flashes of a
    // teleport as a plain number.
    palette_services.set = [](int, int, const u8*) { ++strobes; };
    palette_services.read = [](u8* out) { std::fill(out, out + 768, u8(0)); };
    palette_services.wait_vblank = [] {};
    palette_services.display_clear = [] {};
    palette_services.clock_step = [] {};
    strobes = 0;
  }
  void TearDown() override {
    // The slots are emptied by hand, without a release, before the pool is set up anew; otherwise
    // an Alien would keep a pointer to a record that the pool now counts as unused.
    for (Alien& a : alien_pool.records)
      for (Chunk*& c : a.chunks) c = nullptr;
    chunk_pool_init();
    palette_services_reset();
    SniperView = 0;
    DetailFlag = 1;
    CommandTest::TearDown();
  }
  // Static because the lambda in SetUp() captures nothing and so cannot reach a member of the
  // fixture object. The value lasts from test to test, which is why SetUp() clears it.
  static inline int strobes = 0;
};

TEST_F(WorldTest, GroupStatesChangeTheFacesAndTheArenasMasks) {
  // The starting masks are picked so that a bit the action leaves alone can be told from one it
  // writes. Action 3 starts from both bits set and must clear the hide bit but keep the other;
  // action 4 starts from clear and must set just the not-solid bit.
  struct {
    u8 action;
    u32 hide, not_solid;  // the masks after, from both bits set (or clear)
    bool from_set;
  } cases[] = {
      {0, 1u << 3, 1u << 3, false}, {2, 1u << 3, 0, false}, {3, 0, 1u << 3, true},
      {4, 0, 1u << 3, false},       {5, 1u << 3, 0, true},  {1, 0, 0, true},
      {9, 0, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.action));
    fresh();
    script("main: SetGroupState 35 " + std::to_string(c.action) + "\n EndRun\n");
    // The group number sits in the top byte of the flags. The assignment also leaves FACE_HIDDEN
    // clear, so after action 5 the hide mask still has its preset bit while the face itself is not
    // hidden.
    room_.faces_[2].flags = 35u << 24;  // one face of the east wall is in group 35
    arena(0).block = room_.block();
    FaceGroups& g = arena(0).groups;
    g.hide_mask = g.not_solid_mask = c.from_set ? 1u << 3 : 0;  // group 35 keeps its bit 35 mod 32
    run();
    EXPECT_EQ(g.hide_mask, c.hide);
    EXPECT_EQ(g.not_solid_mask, c.not_solid);
    EXPECT_EQ((room_.faces_[2].flags & FACE_HIDDEN) != 0, c.action == 0 || c.action == 2);
    EXPECT_EQ(room_.faces_[3].flags & FACE_HIDDEN, 0u) << "a face of no group";
  }
}

TEST_F(WorldTest, HitScriptsFillTheEntryOfTheirGroup) {
  // The operands are the hit kind, the group and the script. An entry's index is the group less
  // one, wrapped at 16: group 17 gives 16, which wraps to 0, and group 3 gives 2.
  script("main: SetGroupHitScript 5 17 sub\n SetGroupHitScript 6 0 sub\n SetGroupHitScript 7 3 0\n EndRun\n"
         "sub: EndRun\n");
  run();
  const FaceGroups& g = arena(0).groups;
  EXPECT_EQ(g.handler_kind[0], 5) << "group 17 fills the entry of group 1";
  EXPECT_EQ(g.handler[0], offset("sub"));
  EXPECT_EQ(g.handler_kind[2], 7);
  // A script of 0 stores offset 0, yet the kind is still written to the entry.
  EXPECT_EQ(g.handler[2], 0u);
  // Entry 15 is where group 0 would land if its index of -1 were wrapped, and entry 1 is where
  // group 17 would land without the subtraction.
  for (size_t k : {1u, 15u}) EXPECT_EQ(g.handler_kind[k], 0) << "group 0 has no entry";
}

TEST_F(WorldTest, AHitOfTheKindOnTheGroupRunsItsScript) {
  script("main: SetGroupHitScript 4 2 hit\n EndRun\nhit: AddVar global.1 1\n EndRun\n");
  run();
  room_.faces_[2].flags = 2u << 24;
  arena(0).block = room_.block();
  const f32 point[3] = {10, 5, 1}, origin[3] = {2, 5, 1};
  // The handler was registered for kind 4, so a hit of kind 1 on the same face must leave the
  // variable at 0. The second hit differs in its kind alone, and its script has already run when
  // the call returns.
  model_group_hit(arena(0), room_.faces_[2], 1, 0, point, origin);  // another kind
  EXPECT_EQ(hero_damp.script_vars[1], 0.0f);
  EXPECT_NE(model_group_hit(arena(0), room_.faces_[2], 4, 0, point, origin) & GROUP_HIT_HANDLED, 0u);
  EXPECT_EQ(hero_damp.script_vars[1], 1.0f);
}

TEST_F(WorldTest, TeleportsMoveTheHeroNowOrAtTheEndOfTheFrame) {
  // The first teleport takes effect within the run. The second names an arena and just stores
  // arena, position and heading in the hero's teleport fields, so pos still holds the values of
  // the first one afterwards.
  script("main: TeleportHero \"\" 1 2 3 45\n TeleportHero \"A2\" 4 5 6 90\n SetVar own.3 1\n EndRun\n");
  run();
  EXPECT_EQ(me().vars[3], 1.0f);
  EXPECT_EQ(hero_damp.pos.x, 1.0f);
  EXPECT_EQ(hero_damp.pos.z, 3.0f);
  // The previous position moves along with the current one, so the jump does not look like a
  // movement from the old place to the new.
  EXPECT_EQ(hero_damp.prev_pos.y, 2.0f);
  EXPECT_EQ(hero_damp.heading, 45.0f);
  EXPECT_EQ(camera_block.position[1], 2.0f);
  // The count covers both teleports: 11 palette writes come from the first, so the stored one adds
  // none.
  EXPECT_EQ(strobes, 5 * 2 + 1) << "five white and black flashes, then the palette back";
  EXPECT_EQ(hero_damp.teleport_arena, &arena(1));
  EXPECT_EQ(hero_damp.teleport_pos[2], 6.0f);
  EXPECT_EQ(hero_damp.teleport_heading, 90.0f);

  fresh();
  Alien& a = script("main: SetVar own.0 1\n TeleportHero \"NOPE\" 4 5 6 90\n SetVar own.3 1\n EndRun\n");
  // A depth set by hand makes the reset visible: an unknown arena ends the script and also drops
  // its gosub levels, and the SetVar behind the command is not reached.
  a.gosub_depth = 2;
  run();
  EXPECT_TRUE(logged("Teleport NOPE not found"));
  EXPECT_EQ(a.resume, nullptr);
  EXPECT_EQ(a.gosub_depth, 0);
  EXPECT_EQ(a.vars[3], 0.0f);
  EXPECT_EQ(hero_damp.teleport_arena, nullptr);
}

TEST_F(WorldTest, TheSniperZoomIsRaisedOnlyWhileTheViewIsUp) {
  struct {
    i32 view, state;
    // The zoom rises to 0.5 from 0.3 but is not lowered from 0.8. The last two rows each take away
    // one condition, the view or the sniper state of 3, and the zoom must stay at 0.3.
    f32 zoom, after;
  } cases[] = {{1, 3, 0.3f, 0.5f}, {1, 3, 0.8f, 0.8f}, {0, 3, 0.3f, 0.3f}, {1, 0, 0.3f, 0.3f}};
  for (const auto& c : cases) {
    fresh();
    script("main: SniperZoomAtLeast 0.5\n EndRun\n");
    SniperView = c.view;
    hero_damp.sniper_state = c.state;
    camera_block.zoom = c.zoom;
    run();
    EXPECT_EQ(camera_block.zoom, c.after);
  }
}

TEST_F(WorldTest, ShowingAnArenaByName) {
  // Unlike a teleport to an unknown arena, a failed BSPShow lets the script go on. The final
  // SetVar is reached only if each command before it consumes exactly its own operands.
  script("main: BSPShow \"NOPE\"\n HurtHero 5\n SwitchBulletToPath sub\n SetVar own.3 1\n EndRun\nsub: EndRun\n");
  run();
  EXPECT_TRUE(logged("BSPShow NOPE not found"));
  EXPECT_EQ(me().vars[3], 1.0f);
}

TEST_F(WorldTest, SlimeSpritesFillEmptySlotsAndOffReleasesThem) {
  Alien& a = script("main: SlSprite \"ON\" 2 3\n EndRun\noff: SlSprite \"OFF\" 2 2\n EndRun\n");
  run();
  Chunk* first = a.chunks[2];
  ASSERT_NE(first, nullptr);
  // EndRun leaves the resume point at main, so this run carries out the same "ON" again with the
  // slot already filled.
  run();
  EXPECT_EQ(a.chunks[2], first) << "a slot that holds one is left alone";
  a.resume = at("off");
  run();
  EXPECT_EQ(a.chunks[2], nullptr);
  run();  // an empty slot: nothing to release
  EXPECT_EQ(a.chunks[2], nullptr);

  // The slot is empty at this point, so a slime put there despite the low setting would show.
  DetailFlag = 0;
  a.resume = at("main");
  run();
  EXPECT_EQ(a.chunks[2], nullptr) << "only with the detail setting";

  fresh();
  // Slots run from 0 to 7, so 8 is refused as a broken stream before it can index past the array.
  Alien& b = script("main: SlSprite \"ON\" 8 0\n EndRun\n");
  run();
  EXPECT_EQ(b.resume, nullptr) << "an Alien holds 8 chunks";
  EXPECT_TRUE(logged("bad command stream"));
}

// The arena gives the slime back behind the Alien's back (the arena goes,
// or a more important chunk takes its place): the slot empties, so the next
// SlSprite puts a slime back and an "OFF" leaves alone the chunk that took
// the record.
TEST_F(WorldTest, ASlimeGivenBackByItsArenaEmptiesItsSlot) {
  Alien& a = script("main: SlSprite \"ON\" 2 3\n EndRun\noff: SlSprite \"OFF\" 2 2\n EndRun\n");
  run();
  Chunk* slime = a.chunks[2];
  ASSERT_NE(slime, nullptr);
  while (arena(0).chunks.first) chunk_release(arena(0).chunks.first);
  EXPECT_EQ(a.chunks[2], nullptr);
  Chunk* other = chunk_alloc(&arena(0).chunks, 1);
  // The checks below mean something only if the new chunk gets the very record the slime had. A
  // stale pointer in slot 2 would then make "OFF" release a chunk that belongs to someone else.
  ASSERT_EQ(other, slime) << "the record is taken again";
  a.resume = at("off");
  run();
  EXPECT_TRUE(other->live) << "the other use keeps its chunk";
  chunk_release(other);
  a.resume = at("main");
  run();
  EXPECT_NE(a.chunks[2], nullptr) << "a slime is put back";
}

class SoundCommandTest : public CommandTest {};

// Channels of the sample still live (a stopped one waits for the reaper).
bool live(const SndChannel* c) { return (c->flags >> 24) < 0x40; }
// The playing channels form a ring with sound_block.playing as its head, so the walk ends on
// coming back to the head, not on null. Stopped channels may still be linked in and are passed
// over; null means that no live one plays the sample.
const SndChannel* channel_of(const SndSample* s) {
  for (const SndChannel* c = sound_block.playing.next; c != &sound_block.playing; c = c->next)
    if (c->sample == s && live(c)) return c;
  return nullptr;
}
int playing(const SndSample* s) {
  int n = 0;
  for (const SndChannel* c = sound_block.playing.next; c != &sound_block.playing; c = c->next)
    n += c->sample == s && live(c);
  return n;
}

TEST_F(SoundCommandTest, SfxPlacesTheSoundByItsFlagByte) {
  SoundOn sound_;
  SndSample* bang = sound_.load("BANG");
  struct {
    const char* command;
    u32 kind;        // position kind bit of the channel, 0 for an unplaced one
    bool owned;      // the Alien owns the channel
    int position;    // 0 none, 1 the Alien's pos, 2 its reference point 1
  } cases[] = {
      {"Sfx 0 \"BANG\"", SND_OWN_POINT, false, 1},  // a copy of its position
      {"Sfx 0x04 \"BANG\"", SND_POINT, true, 1},
      {"Sfx 0x10 1 2 3 \"BANG\"", SND_MATRIX, false, 1},
      {"Sfx 0x20 1 \"BANG\"", SND_POINT, false, 2},
      {"Sfx 0x40 1 2 3 \"BANG\"", SND_OWN_POINT, false, 0},
      {"Sfx 0x80 \"BANG\"", 0, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    fresh();
    // Channels of the case before are stopped here, so channel_of() can find none but the one this
    // command starts.
    SndStopAll();
    Alien& a = script(std::string("main: ") + c.command + "\n EndRun\n");
    run();
    const SndChannel* ch = channel_of(bang);
    ASSERT_NE(ch, nullptr);
    EXPECT_EQ(ch->flags & (SND_OWN_POINT | SND_POINT | SND_MATRIX), c.kind);
    EXPECT_EQ(a.sound == ch, c.owned);
    // Of these flag bytes, 0x04 alone ties the channel to the Alien, which sets sound and
    // loop_sound together.
    EXPECT_EQ(a.loop_sound != nullptr, c.owned);
    // Indexed by the position column of the table. The fixed point of flag 0x40 has a null pointer
    // here and is carried in the offset alone.
    const f32* where[] = {nullptr, a.pos, a.ref_world[1]};
    if (c.kind) {
      EXPECT_EQ(ch->flags & 0xFFFF, 0xEu);
      EXPECT_EQ(ch->position, where[c.position]);
    }
    if (c.kind == SND_MATRIX) {
      EXPECT_EQ(ch->matrix, a.matrix);
    }
    if (std::string(c.command).find("1 2 3") != std::string::npos) {
      EXPECT_EQ(ch->offset[2], 3.0f);  // an offset carried by the pose, or a fixed point
    }
    a.sound = nullptr;
  }
}

TEST_F(SoundCommandTest, SfxModesPlayReplayOrStop) {
  SoundOn sound_;
  SndSample* bang = sound_.load("BANG");
  // The low bits choose the mode: 0 adds a channel, 1 stops the old ones and starts one, 2 starts
  // one if none is live, 3 stops them. The live counts go 2, 2, 1, 0, 1; 0x83 and the unknown name
  // then start nothing.
  script("main: Sfx 0 \"BANG\"\n EndRun\n"
         "again: Sfx 2 \"BANG\"\n EndRun\n"
         "restart: Sfx 1 \"BANG\"\n EndRun\n"
         "stop: Sfx 3 \"BANG\"\n EndRun\n"
         "nothing: Sfx 0x83 \"BANG\"\n EndRun\n"
         "missing: Sfx 0 \"NOPE\"\n EndRun\n");
  auto run_at = [&](const char* label) {
    me().resume = at(label);
    run();
  };
  run_at("main");
  run_at("main");
  EXPECT_EQ(playing(bang), 2);
  run_at("again");
  EXPECT_EQ(playing(bang), 2) << "only while none plays";
  run_at("restart");
  EXPECT_EQ(playing(bang), 1);
  run_at("stop");
  EXPECT_EQ(playing(bang), 0);
  run_at("again");
  EXPECT_EQ(playing(bang), 1);
  run_at("nothing");
  EXPECT_EQ(playing(bang), 1);
  run_at("missing");
  EXPECT_TRUE(logged("XG #0 sfx not found: NOPE"));
}

TEST_F(SoundCommandTest, TheLoopSoundIsReplacedOrSilenced) {
  SoundOn sound_;
  SndSample* hum = sound_.load("HUM");
  SndSample* buzz = sound_.load("BUZZ");
  Alien& a = script("main: PlayLoopSound \"HUM\"\n EndRun\n"
                    "buzz: PlayLoopSound \"BUZZ\"\n EndRun\n"
                    "quiet: PlayLoopSound \"\"\n EndRun\n");
  run();
  ASSERT_NE(a.sound, nullptr);
  EXPECT_EQ(a.sound->sample, hum);
  // The mask leaves out the top byte, which live() reads to tell a playing channel from a stopped
  // one.
  EXPECT_EQ(a.sound->flags & 0xFFFFFF, 0x2000Eu);
  EXPECT_EQ(a.sound->position, a.pos);
  EXPECT_STREQ(a.loop_sound, "HUM");
  a.resume = at("buzz");
  run();
  // Starting the new loop must also stop the old one, or the Alien would lose its only pointer to
  // a channel that goes on sounding.
  EXPECT_EQ(playing(hum), 0);
  ASSERT_NE(a.sound, nullptr);
  EXPECT_EQ(a.sound->sample, buzz);
  a.resume = at("quiet");
  run();
  EXPECT_EQ(a.sound, nullptr);
  EXPECT_EQ(a.loop_sound, nullptr);
  EXPECT_EQ(playing(buzz), 0);
}

TEST_F(SoundCommandTest, AReferencePointPastTheEighthStopsTheScript) {
  SoundOn sound_;
  // The sample is loaded so that a missing sound cannot be what stops the script; the index 8 is,
  // since reference points count from 0 to 7.
  sound_.load("BANG");
  Alien& a = script("main: Sfx 0x20 8 \"BANG\"\n EndRun\n");
  run();
  EXPECT_EQ(a.resume, nullptr);
  EXPECT_TRUE(logged("bad command stream"));
}

}  // namespace
