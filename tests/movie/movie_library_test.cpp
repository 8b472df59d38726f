// The library calls the game does not make (the clock read, holding a
// movie, the blocking play, the display-mode and divisor settings, the frame
// counters, a caller's I/O buffer, the graphics-mode request and register
// routine, movies in contexts of their own) and the sound branches of frame
// sync.
#include "movie_fixture.h"

using namespace mkdata;

namespace {

std::vector<u8> op(u8 opcode, u8 version, std::vector<u8> data = {}) { return mve_op(opcode, version, data); }

// A timer of 15 frames a second and video of width x 1 blocks, with a sound
// buffer when asked.
std::vector<u8> start(bool sound, u16 width = 2) {
  std::vector<u8> c =
      cat({op(MVE_TIMER, 0, mve_timer_data(66667, 1)), op(MVE_VIDEO_SETUP, 0, mve_video_setup_data(0, width, 1))});
  if (sound) c = cat({c, op(MVE_SOUND_SETUP, 1, mve_sound_setup_data(4, 22050, 16384))});
  return c;
}

// A frame of two blocks filled with 3 and 4, after `before`.
std::vector<u8> shown(std::vector<u8> before = {}, u8 show_version = 0) {
  return cat({before, op(MVE_BLOCK_MAP, 0, {0xEE}),
              op(MVE_FRAME_BLOCKS, 3, mve_frame_data(0, 0, 2, 1, true, std::vector<u8>{3, 4})), op(MVE_SYNC, 0),
              op(MVE_SHOW, show_version, mve_show_data(0, 0))});
}

std::vector<u8> silence() { return op(MVE_SILENCE, 0, mve_silence_data(0, 1, 2940)); }

int polls = 0;
std::vector<i32> poll_answers;
i32 scripted_poll() {
  const size_t k = size_t(polls++);
  return k < poll_answers.size() ? poll_answers[k] : 0;
}

}  // namespace

TEST_F(MovieTest, PausingHoldsTheClockAndTheSoundUntilTheNextStep) {
  make_sound();
  ASSERT_EQ(prep(movie_of({start(true), shown(silence()), shown(silence()), shown(silence())})), MOVIE_OK);
  ASSERT_EQ(StepMovie(), MOVIE_OK);
  DWORD status = 0;
  movie_player.sound.buffer->GetStatus(&status);
  ASSERT_TRUE(status & DSBSTATUS_PLAYING);
  // (Every reading of the host's clock moves it on by a millisecond.)
  const i32 period = movie_player.clock.period;
  const i32 before = ReadMovieClock();
  PauseMovie();
  EXPECT_NEAR(ReadMovieClock(), before - period, 2) << "the next deadline is a period later";
  movie_player.sound.buffer->GetStatus(&status);
  EXPECT_FALSE(status & DSBSTATUS_PLAYING);
  PauseMovie();
  EXPECT_NEAR(ReadMovieClock(), before - period, 4) << "held once";
  // The next step goes on; its frame sync starts the sound again.
  ASSERT_EQ(StepMovie(), MOVIE_OK);
  EXPECT_FALSE(movie_player.paused);
  movie_player.sound.buffer->GetStatus(&status);
  EXPECT_TRUE(status & DSBSTATUS_PLAYING);
  EndMovie();
  EXPECT_EQ(ReadMovieClock(), 0) << "no clock without a movie";
}

TEST_F(MovieTest, ABlockingPlayAsksThePollBetweenFrames) {
  const std::vector<u8> movie = movie_of({start(false), shown(), shown(), shown()});
  SetMoviePollCallback(scripted_poll);
  struct Case {
    const char* what;
    std::vector<i32> answers;
    i32 result;
    int polls;
    u32 frames;
  } cases[] = {
      {"to the end", {}, MOVIE_OK, 3, 3},
      {"held for two polls", {-1, -1, 0}, MOVIE_OK, 5, 3},
      {"ended by the poll", {0, 9}, 9, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    polls = 0;
    poll_answers = c.answers;
    movie_record.blits.clear();
    file_ = MemoryFile{movie};
    EXPECT_EQ(PlayMovie(&file_, -1, -1, 0), c.result);
    EXPECT_EQ(polls, c.polls);
    EXPECT_EQ(MovieFramesShown(), c.frames);
    EXPECT_EQ(movie_record.blits.size(), c.frames);
    EXPECT_EQ(movie_player.prepared, c.result == MOVIE_OK) << "a play the poll ended is stopped";
    EndMovie();
  }
  // A failure ends the play with its code.
  file_ = MemoryFile{movie_of({start(false), op(MVE_SHOW, 0, {1})})};
  EXPECT_EQ(PlayMovie(&file_, -1, -1, 0), MOVIE_INVALID);
}

TEST_F(MovieTest, DisplayModeAndDivisorSettings) {
  // Bit 2 doubles the pitch of the next screen and any bit halves the
  // buffers.
  SetMovieDisplayMode(4);
  SetMovieScreen(640, 480, 640, 0, nullptr, 0, 0, nullptr, 0);
  EXPECT_EQ(movie_player.screen.pitch, 1280);
  ASSERT_EQ(prep(movie_of({cat({start(false), op(MVE_VIDEO_SETUP, 0, mve_video_setup_data(0, 2, 2))})})), MOVIE_OK);
  EXPECT_EQ(StepMovie(), MOVIE_END);
  EXPECT_EQ(movie_player.video.rows, 8u);
  EndMovie();
  SetMovieDisplayMode(0);
  SetMovieScreen(640, 480, 640, 0, nullptr, 0, 0, nullptr, 0);

  // Three screen bytes to four frame bytes: 480 pixels need 640 bytes, 496
  // need more; the blit gets the frame's whole width.
  SetMovieBytesPerPixel(3);
  for (const auto& [width, fits] : {std::pair{u16(60), true}, std::pair{u16(62), false}}) {
    ASSERT_EQ(prep(movie_of({start(false, width)}), 0, 0), MOVIE_OK);
    EXPECT_EQ(StepMovie(), fits ? MOVIE_END : MOVIE_SCREEN_TOO_SMALL) << width;
    EndMovie();
  }
  ASSERT_EQ(prep(movie_of({start(false, 8), shown()}), 0, 0), MOVIE_OK);
  ASSERT_EQ(StepMovie(), MOVIE_OK);
  ASSERT_EQ(movie_record.blits.size(), 1u);
  EXPECT_EQ(movie_record.blits[0].source_x, 0u);
  EXPECT_EQ(movie_record.blits[0].region_width, 64u);
  EndMovie();
  SetMovieBytesPerPixel(4);
  ASSERT_EQ(prep(movie_of({start(false, 8), shown()}), 0, 0), MOVIE_OK);
  ASSERT_EQ(StepMovie(), MOVIE_OK);
  EXPECT_EQ(movie_record.blits[1].region_width, 16u) << "the decoded region";
}

TEST_F(MovieTest, ACallersBufferServesTheChunksThatFitIt) {
  std::vector<u8> buffer(2000);
  SetMovieBuffer(buffer.data(), u32(buffer.size()));
  ASSERT_EQ(prep(movie_of({start(false), shown()})), MOVIE_OK);
  ASSERT_EQ(StepMovie(), MOVIE_OK);
  EXPECT_EQ(movie_player.io, buffer.data());
  EXPECT_EQ(movie_record.allocs, 0);
  EndMovie();
  // A chunk larger than the buffer takes one of the player's own; the
  // caller's is never freed (the fixture counts every allocation freed).
  SetMovieBuffer(buffer.data(), 8);
  ASSERT_EQ(prep(movie_of({start(false), shown()})), MOVIE_OK);
  EXPECT_NE(movie_player.io, buffer.data());
  EXPECT_EQ(movie_record.allocs, 1);
}

TEST_F(MovieTest, AGraphicsModeCountsOnlyWhenOneWasAskedFor) {
  const std::vector<u8> movie = movie_of({cat({start(false), op(MVE_GRAPHICS_MODE, 0, {0, 0, 0, 0, 0x13, 0})}), shown()});
  struct Case {
    const char* what;
    void (*setting)();
    i32 result;
  } cases[] = {
      {"no request", [] {}, MOVIE_OK},
      {"the movie's mode", [] { SetMovieVgaMode(0x13); }, MOVIE_OK},
      {"another mode", [] { SetMovieVgaMode(0x12); }, MOVIE_GRAPHICS_MODE},
      {"withdrawn by a new screen",
       [] {
         SetMovieVgaMode(0x12);
         SetMovieScreen(640, 480, 640, 0, nullptr, 0, 0, nullptr, 0);
       },
       MOVIE_OK},
  };
  for (const Case& c : cases) {
    c.setting();
    ASSERT_EQ(prep(movie), MOVIE_OK) << c.what;
    EXPECT_EQ(StepMovie(), c.result) << c.what;
    EndMovie();
    SetMovieScreen(640, 480, 640, 0, nullptr, 0, 0, nullptr, 0);
  }
}

TEST_F(MovieTest, TheModeRoutineSetsTheTimingRegisters) {
  MovieVgaRegisters& r = movie_player.vga;
  r.misc = 0x63;
  r.crtc[0x07] = 0xFF;
  r.crtc[0x09] = 0xFF;
  r.crtc[0x11] = 0xFF;
  u8 table[24] = {};
  for (int i = 0; i < 24; ++i) table[i] = u8(i);
  SetMovieVgaRegisters(0x80, table);
  EXPECT_EQ(r.sequencer[0], 0x03);
  EXPECT_EQ(r.misc, 0xA3) << "bits 6-7 from the call, 0-5 kept";
  EXPECT_EQ(r.crtc[0x03], 0x80);
  EXPECT_EQ(r.crtc[0x06], 0x06);
  EXPECT_EQ(r.crtc[0x07], 0x10 | 0x07);
  EXPECT_EQ(r.crtc[0x09], 0x40 | 0x09);
  EXPECT_EQ(r.crtc[0x10], 0x10);
  EXPECT_EQ(r.crtc[0x11], 0x70 | 0x11 | 0x80);
  EXPECT_EQ(r.crtc[0x16], 0x16);
  EXPECT_EQ(r.crtc[0x13], 0) << "registers not in the list stay";
}

namespace {

std::vector<u8> seen_opcodes;
i32 stop_at = -1;
i32 context_callback(u8 opcode, u8, const u8*, u32) {
  seen_opcodes.push_back(opcode);
  return opcode == stop_at ? 5 : 0;
}

}  // namespace

TEST_F(MovieTest, ContextsPlayBesideThePlayersOwnMovie) {
  seen_opcodes.clear();
  stop_at = -1;
  // The player's own movie, half played.
  ASSERT_EQ(prep(movie_of({start(false), shown(), shown()})), MOVIE_OK);
  ASSERT_EQ(StepMovie(), MOVIE_OK);
  const u32 player_next_op = movie_player.next_op;
  IDirectDrawSurface* const player_back = movie_player.video.back;

  MemoryFile other{movie_of({start(false), shown(), shown()})};
  MovieContext* c = OpenMovieContext(memory_read, &other, context_callback);
  ASSERT_NE(c, nullptr);
  IDirectDrawSurface* frame = nullptr;
  u32 width = 0, height = 0;
  ASSERT_EQ(StepMovieContext(c, &frame, &width, &height), MOVIE_OK);
  ASSERT_NE(frame, nullptr);
  EXPECT_NE(frame, player_back);
  EXPECT_EQ(width, 16u);
  EXPECT_EQ(height, 8u);
  EXPECT_EQ(frame->pixels[0], 3);
  EXPECT_EQ(frame->pixels[8], 4);
  EXPECT_EQ(seen_opcodes, (std::vector<u8>{MVE_TIMER, MVE_SYNC})) << "what the context leaves to its caller";
  EXPECT_EQ(StepMovieContext(c, &frame, &width, &height), MOVIE_OK);
  EXPECT_EQ(StepMovieContext(c, &frame, &width, &height), MOVIE_END);
  // The player's movie goes on as it was.
  EXPECT_EQ(movie_player.next_op, player_next_op);
  EXPECT_EQ(movie_player.video.back, player_back);
  EXPECT_EQ(StepMovie(), MOVIE_OK);
  CloseMovieContext(c);

  // The caller's callback may end a step.
  stop_at = MVE_SYNC;
  other = MemoryFile{movie_of({start(false), shown()})};
  c = OpenMovieContext(memory_read, &other, context_callback);
  EXPECT_EQ(StepMovieContext(c, &frame, &width, &height), 5);
  CloseMovieContext(c);
}

TEST_F(MovieTest, ContextsRefuseWhatTheyCannotShow) {
  MemoryFile bad{{'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'v', 'i', 'e'}};
  EXPECT_EQ(OpenMovieContext(memory_read, &bad, nullptr), nullptr);
  EXPECT_EQ(movie_record.allocs, movie_record.frees) << "the context went with the header";
  struct Case {
    const char* what;
    std::vector<u8> chunk;
    i32 result;
  } cases[] = {
      {"two frames stacked", cat({op(MVE_VIDEO_SETUP, 1, mve_video_setup_data(1, 2, 1, 2)), shown()}),
       MOVIE_VIDEO_BUFFERS},
      {"true colour", cat({op(MVE_VIDEO_SETUP, 2, mve_video_setup_data(2, 2, 1, 1, 1)), shown()}),
       MOVIE_VIDEO_BUFFERS},
      {"a frame shown in a later layout", cat({op(MVE_VIDEO_SETUP, 0, mve_video_setup_data(0, 2, 1)), shown({}, 1)}),
       MOVIE_INVALID},
  };
  for (const Case& c : cases) {
    MemoryFile f{movie_of({c.chunk})};
    MovieContext* context = OpenMovieContext(memory_read, &f, nullptr);
    ASSERT_NE(context, nullptr) << c.what;
    EXPECT_EQ(StepMovieContext(context, nullptr, nullptr, nullptr), c.result) << c.what;
    CloseMovieContext(context);
  }
}

// Frame sync with a looping sound buffer: it waits while the frame's sound
// has not begun, stops a buffer whose queued sound ran out, and starts a
// stopped buffer again at the frame's ring entry.
TEST_F(MovieTest, FrameSyncKeepsTheSoundBufferInStepWithTheFrames) {
  make_sound();
  ASSERT_EQ(prep(movie_of({start(true), shown(silence()), shown()})), MOVIE_OK);
  ASSERT_EQ(StepMovie(), MOVIE_OK);
  MovieSound& s = movie_player.sound;
  MovieClock& clock = movie_player.clock;
  ASSERT_NE(s.buffer, nullptr);
  const u32 size = s.size;
  const i32 period = clock.period;
  auto cursor = [&] {
    DWORD play = 0, write = 0;
    s.buffer->GetCurrentPosition(&play, &write);
    return u32(play);
  };
  auto playing = [&] {
    DWORD status = 0;
    s.buffer->GetStatus(&status);
    return (status & DSBSTATUS_PLAYING) != 0;
  };
  // Each sync starts a quarter period past its deadline, so it does not
  // wait for the deadline itself.
  auto sync = [&](u32 entry, u32 length, u32 write) {
    s.ring_read = 0;
    s.ring_write = 1;
    s.ring[0] = entry % size;
    s.last_length = length;
    s.write_offset = write % size;
    movie_clock_restart(-period / 4);
    movie_frame_sync();
  };
  ASSERT_TRUE(playing());

  // The frame's sound starts 2000 bytes ahead of the play cursor: the sync
  // waits for the cursor to get there, then sets the next deadline 1.25
  // periods ahead. (Every reading of the host's clock moves it on by a
  // millisecond, and the sound with it.)
  const u32 p0 = cursor();
  sync(p0 + 4000, 2000, p0 + 8000);
  EXPECT_GE((cursor() + size - p0) % size, 2000u);
  EXPECT_NEAR(movie_clock_value(), -(period + period / 4), 3);
  EXPECT_TRUE(playing());
  EXPECT_EQ(s.ring_read, 1u);

  // The frame's sound ends beyond what is queued ahead of the cursor: the
  // buffer ran behind and is stopped.
  const u32 p1 = cursor();
  sync(p1 + 5000, 1000, p1 + 1000);
  EXPECT_FALSE(playing());
  EXPECT_NEAR(movie_clock_value(), -period + period / 4, 3) << "no restart";

  // Stopped, with the ring entry inside the queued sound: it plays from
  // there, and the next deadline is one period ahead.
  const u32 p2 = cursor();
  sync(p2 + 1000, 1000, p2 + 3000);
  EXPECT_TRUE(playing());
  EXPECT_LT((cursor() + size - (p2 + 1000) % size) % size, 400u);
  EXPECT_NEAR(movie_clock_value(), -period, 3);
}
