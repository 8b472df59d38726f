/*
 * Checks start-up against a simulated machine: a test describes display drivers, 3D devices and
 * faults, calls start(), then reads the chosen device, the option word, the device's render states
 * and the log. The description has to be in place before start(), since that is when devices are
 * listed and chosen. Tests that start more than once call restart() first, so that one case does
 * not carry over into the next. Log texts are mostly compared whole, which also fixes the order of
 * the messages and shows that nothing else was logged.
 */
#include <gtest/gtest.h>

#include "d3d/display16.h"
#include "d3d_fixture.h"

namespace {

// Begins with the stock accelerator, so a test changes only the capability it is about. The last
// GUID byte tells devices apart, and the name doubles as the description.
D3DSysDevice hardware(const char* name, u32 guid_tail) {
  D3DSysDevice d = d3d_sys_hardware_device();
  d.guid.data4[7] = u8(guid_tail);
  std::snprintf(d.name, sizeof d.name, "%s", name);
  std::snprintf(d.description, sizeof d.description, "%s", name);
  return d;
}

// Replaces the whole device list. The order is kept, and it matters because the last suitable
// hardware device is the one chosen.
void machine(std::initializer_list<D3DSysDevice> devices) {
  d3d_config.device_count = 0;
  for (const D3DSysDevice& d : devices) d3d_config.devices[d3d_config.device_count++] = d;
}

// A negative index means that no device was chosen. It gives an empty name then, so a comparison
// fails cleanly instead of indexing the array.
const char* chosen_name() { return direct3d.chosen >= 0 ? direct3d.devices[direct3d.chosen].name : ""; }

// Reads what the device itself received, not the program's own copy of the settings. It needs a
// device, so call it only after start() has succeeded.
DWORD device_state(DWORD state) { return direct3d.device->states.value[state]; }

}  // namespace

TEST_F(D3DTest, TheLastHardwareDeviceIsChosenAndSetsTheTransparencyMethod) {
  D3DSysDevice stipple_only = hardware("stipple", 3);
  // Assigning the whole word removes the other shading capabilities of the stock device, leaving
  // stippling as the only method.
  stipple_only.hardware.dpcTriCaps.dwShadeCaps = D3DPSHADECAPS_ALPHAFLATSTIPPLED;
  D3DSysDevice gouraud_blend = hardware("gouraud", 4);
  gouraud_blend.hardware.dpcTriCaps.dwShadeCaps = D3DPSHADECAPS_ALPHAGOURAUDBLEND;
  D3DSysDevice neither = hardware("neither", 5);
  neither.hardware.dpcTriCaps.dwShadeCaps = 0;
  // Blending is preferred and stippling is used only when there is no blending. The blend shade
  // mode is nonzero just where Gouraud blending is all the device has, and a device with neither
  // method is still accepted.
  struct Case {
    const char* name;
    std::vector<D3DSysDevice> devices;
    const char* chosen;
    u32 transparency;  // D3DOptions bits 4 and 5
    u32 blend_shade;
  } cases[] = {
      {"three hardware devices", {d3d_sys_emulation_device(), hardware("one", 1), hardware("two", 2), hardware("three", 3)}, "three", D3DOPT_ALPHA_BLEND, 0},
      {"flat blending", {hardware("flat", 1)}, "flat", D3DOPT_ALPHA_BLEND, 0},
      {"Gouraud blending only", {gouraud_blend}, "gouraud", D3DOPT_ALPHA_BLEND, 8},
      {"stippling only", {stipple_only}, "stipple", D3DOPT_STIPPLE, 0},
      {"neither", {neither}, "neither", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    d3d_config.device_count = 0;
    for (const D3DSysDevice& d : c.devices) d3d_config.devices[d3d_config.device_count++] = d;
    ASSERT_EQ(start(), 1);
    EXPECT_STREQ(chosen_name(), c.chosen);
    EXPECT_EQ(direct3d.emulated, 0);
    EXPECT_EQ(direct3d.D3DOptions & (D3DOPT_STIPPLE | D3DOPT_ALPHA_BLEND), c.transparency);
    EXPECT_EQ(direct3d.BlendShadeMode, c.blend_shade);
    EXPECT_TRUE(direct3d.D3DAvailable & D3DOPT_SCREEN_FADES);
  }
}

// Each machine lists three devices, but only the RGB software one may be recorded: the mono one
// has the wrong colour model, and the hardware one is ruled out by the window, the switch or the
// fault.
TEST_F(D3DTest, WindowedOrEmulatedOnlySoftwareRgbDevicesAreRecorded) {
  D3DSysDevice mono = d3d_sys_emulation_device();
  mono.emulation.dcmColorModel = D3DCOLOR_MONO;
  mono.guid.data4[7] = 9;
  std::snprintf(mono.name, sizeof mono.name, "mono");
  struct Case {
    const char* name;
    const char* command_line;
    bool force_emulation;
    bool no_hardware;
  } cases[] = {
      {"windowed", "debug", false, false},
      {"emulation switch", "", true, false},
      {"no hardware on the machine", "", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    machine({mono, d3d_sys_emulation_device(), hardware("hw", 1)});
    // Both settings are written in every case, off as well as on, so that no case inherits them
    // from the one before.
    back_surface.ForceEmulation = c.force_emulation ? 1 : 0;
    host_fault_set(SysFault::no_3d_hardware, c.no_hardware);
    ASSERT_EQ(start(c.command_line), 1);
    ASSERT_EQ(direct3d.device_count, 1);
    EXPECT_STREQ(chosen_name(), "RGB Emulation");
    EXPECT_EQ(direct3d.emulated, 1);
  }
}

// Each device lacks one requirement: the first renders only at 8 bits, the second has no
// perspective correction. With both passed over, start-up falls back to the software device
// instead of failing.
TEST_F(D3DTest, HardwareWithoutSixteenBitRenderingOrPerspectiveIsSkipped) {
  D3DSysDevice no16 = hardware("no16", 1);
  no16.hardware.dwDeviceRenderBitDepth = DDBD_8;
  D3DSysDevice flat = hardware("flat", 2);
  flat.hardware.dpcTriCaps.dwTextureCaps &= ~DWORD(D3DPTEXTURECAPS_PERSPECTIVE);
  machine({d3d_sys_emulation_device(), no16, flat});
  ASSERT_EQ(start(), 1);
  EXPECT_EQ(direct3d.device_count, 1);
  EXPECT_EQ(direct3d.emulated, 1);
}

// A software device with the mono colour model does not count as a fallback, so a machine with
// nothing else has no device to use.
TEST_F(D3DTest, WithoutAnySuitableDeviceStartUpFails) {
  D3DSysDevice mono = d3d_sys_emulation_device();
  mono.emulation.dcmColorModel = D3DCOLOR_MONO;
  machine({mono});
  EXPECT_EQ(start(), 0);
  EXPECT_EQ(log_text(), "D3D Init failed\n");
}

TEST_F(D3DTest, TheRenderStateBlockReachesTheDevice) {
  ASSERT_EQ(start(), 1);
  // The two blend factors weight the source by its alpha and the destination by one minus that
  // alpha, which is ordinary transparency.
  const struct {
    DWORD state, value;
  } expected[] = {
      {D3DRENDERSTATE_LINEPATTERN, 0x0010FFFF}, {D3DRENDERSTATE_TEXTUREHANDLE, 0},
      {D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_MODULATE}, {D3DRENDERSTATE_SHADEMODE, D3DSHADE_FLAT},
      {D3DRENDERSTATE_TEXTUREPERSPECTIVE, 1}, {D3DRENDERSTATE_CULLMODE, D3DCULL_NONE},
      {D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_NEAREST}, {D3DRENDERSTATE_SUBPIXEL, 1},
      {D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA}, {D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA},
  };
  for (const auto& e : expected) EXPECT_EQ(device_state(e.state), e.value) << "state " << e.state;
  EXPECT_EQ(direct3d.device->states.light_material, direct3d.background_handle);
  EXPECT_NE(direct3d.background_handle, 0u);
  // Start-up must leave no scene open, since drawing code opens its own with begin_scene().
  EXPECT_FALSE(direct3d.device->in_scene);
  EXPECT_EQ(main_batch.capacity, EXEC_VERTEX_CAPACITY);
  EXPECT_EQ(main_batch.size, EXEC_BUFFER_SIZE);
}

TEST_F(D3DTest, BilinearFilteringIsSentOnlyWhenTheDeviceHasIt) {
  D3DSysDevice nearest_only = hardware("nearest", 2);
  nearest_only.hardware.dpcTriCaps.dwTextureFilterCaps = D3DPTFILTERCAPS_NEAREST;
  for (bool linear : {true, false}) {
    SCOPED_TRACE(linear ? "linear offered" : "nearest only");
    restart();
    machine({linear ? hardware("linear", 1) : nearest_only});
    ASSERT_EQ(start(), 1);
    // The bit is set directly because d3d_options_set() would drop it for the device that only has
    // nearest filtering, and d3d_render_states() has to cope with it being set.
    direct3d.D3DOptions |= D3DOPT_BILINEAR;
    begin_scene();
    d3d_render_states(main_batch);
    end_scene();
    const DWORD want = linear ? D3DFILTER_LINEAR : D3DFILTER_NEAREST;
    EXPECT_EQ(device_state(D3DRENDERSTATE_TEXTUREMAG), want);
    EXPECT_EQ(device_state(D3DRENDERSTATE_TEXTUREMIN), want);
  }
}

// A configuration file from another machine: its option word keeps only
// what this device allows, as the options screen offers only that.
TEST_F(D3DTest, TheOptionWordFromTheFileKeepsOnlyWhatTheDeviceAllows) {
  // The highest value of the two-bit size field. A side is 64 shifted left by the field, so this
  // one gives 64 << 3 = 512.
  constexpr u32 XL = 3u << D3DOPT_TEXTURE_SIZE_SHIFT;
  constexpr u32 EVERY_SWITCH = D3DOPT_BILINEAR | D3DOPT_SMOOTH_STREAM | D3DOPT_TEXTURE_ALPHA | D3DOPT_ERROR_DETECT |
                               D3DOPT_HERO_TEXTURE | D3DOPT_SCREEN_FADES;
  struct Case {
    const char* name;
    D3DSysDevice device;
    // The transparency method follows the device and not the file: a request for stippling becomes
    // blending on the accelerator, the reverse happens on the software device, and an empty word
    // still gains the device's method.
    u32 from_file, kept;
  } cases[] = {
      // The accelerator can do every switch and blends.
      {"everything, stippling asked", hardware("all", 1), EVERY_SWITCH | D3DOPT_STIPPLE | XL,
       EVERY_SWITCH | D3DOPT_ALPHA_BLEND | XL},
      {"nothing", hardware("all", 1), 0, D3DOPT_ALPHA_BLEND},
      {"bits that name no option", hardware("all", 1), 0x3FFCFFC0u | D3DOPT_HERO_TEXTURE,
       D3DOPT_HERO_TEXTURE | D3DOPT_ALPHA_BLEND},
      // The software device filters nearest, stipples, has no Gouraud
      // blending and no alpha masking.
      {"the software device", d3d_sys_emulation_device(), EVERY_SWITCH | D3DOPT_ALPHA_BLEND | XL,
       D3DOPT_ERROR_DETECT | D3DOPT_HERO_TEXTURE | D3DOPT_SCREEN_FADES | D3DOPT_STIPPLE | XL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    machine({c.device});
    ASSERT_EQ(start(), 1);
    d3d_options_set(c.from_file);
    EXPECT_EQ(d3d_options_get(), c.kept);
    // Shifting the word right leaves only the size field, which relies on that field being the
    // topmost bits.
    EXPECT_EQ(d3d_textures.MaxTextureSide, 64 << (c.kept >> D3DOPT_TEXTURE_SIZE_SHIFT));
    // No call to d3d_render_states() is made here, so d3d_options_set() itself must pass the
    // filter on to the device.
    const DWORD filter = (c.kept & D3DOPT_BILINEAR) ? D3DFILTER_LINEAR : D3DFILTER_NEAREST;
    EXPECT_EQ(device_state(D3DRENDERSTATE_TEXTUREMAG), filter);
  }
}

TEST_F(D3DTest, TextureRulesAndFormatsAreReadAndLogged) {
  D3DSysDevice d = hardware("square", 1);
  // Perspective correction has to stay in the list, or the device would be skipped and the
  // software one chosen.
  d.hardware.dpcTriCaps.dwTextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_SQUAREONLY | D3DPTEXTURECAPS_POW2;
  d.formats[0] = d3d_format_565();
  d.formats[1] = d3d_format_4444();
  d.format_count = 2;
  machine({d});
  ASSERT_EQ(start(), 1);
  EXPECT_EQ(d3d_textures.TextureFormatMask, TFM_565 | TFM_4444);
  EXPECT_EQ(d3d_textures.TextureCaps, TCAPS_SQUARE | TCAPS_POW2 | TCAPS_ALPHA_MASK);
  // Without colour keys on the device, masked textures take texture alpha.
  EXPECT_TRUE(direct3d.D3DOptions & D3DOPT_TEXTURE_ALPHA);
  // No 8-bit textures: 128 at most.
  EXPECT_EQ(d3d_textures.MaxTextureSide, 128);
  // The option word agrees with the reduced limit: a size field of 1 means 64 << 1 = 128.
  EXPECT_EQ(direct3d.D3DOptions >> D3DOPT_TEXTURE_SIZE_SHIFT, 1u);
  EXPECT_EQ(log_text(),
            "Direct3D device: square (square)\n=========================\nTexture formats follows:-\n565\n4444\n"
            "Texture must be square\nTexture must be power of 2\nCan use alpha blended masked textures\n"
            "=========================\n");
}

TEST_F(D3DTest, ADeviceWithASmallBufferGetsFewerVertices) {
  D3DSysDevice d = hardware("small", 1);
  // In a Direct3D device description the flags say which fields are valid, so the size limit needs
  // its flag to count.
  d.hardware.dwFlags |= D3DDD_MAXBUFFERSIZE;
  d.hardware.dwMaxBufferSize = 16384;
  machine({d});
  ASSERT_EQ(start(), 1);
  EXPECT_EQ(main_batch.size, 16384u);
  // The vertices and the worst case of their instructions fit in the buffer.
  EXPECT_LT(main_batch.capacity, 16384u / 32);
  // Allows 56 bytes for each vertex, 32 for its data and 24 for instructions, plus 64 fixed. For
  // 16384 bytes that gives at most (16384 - 64) / 56 = 291 vertices.
  EXPECT_LE(main_batch.capacity * 56 + 64, 16384u);
}

TEST_F(D3DTest, DisplayFailuresEndStartUpWithTheirMessages) {
  struct Case {
    SysFault fault;
    const char* log;
  } cases[] = {
      {SysFault::ddraw_create, "DirectDrawCreate failed\ninit_dd failed\n"},
      {SysFault::cooperative, "SetCoop1 failed\ninit_dd failed\n"},
      {SysFault::display_mode, "SetDisplayMode failed\ninit_dd failed\n"},
      {SysFault::attach, "GetAttached failed\ninit_dd failed\n"},
  };
  // Faults stay set until they are cleared, so each case clears them before setting its own.
  // Otherwise an earlier failure would end start-up first and log the wrong message.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log);
    restart();
    host_faults_clear();
    host_fault_set(c.fault);
    EXPECT_EQ(start(), 0);
    EXPECT_EQ(log_text(), c.log);
  }
  restart();
  host_faults_clear();
  host_fault_set(SysFault::create_surface);
  EXPECT_EQ(start(), 0);
  // Only the fixed beginning of the message is looked for, since more text follows it.
  EXPECT_NE(log_text().find("CreateSurface failed: "), std::string::npos);
}

// A missing flip chain is not an error: start-up succeeds and a 3D device is still made, but page
// flipping is turned off.
TEST_F(D3DTest, WithoutAFlipChainTheViewIsDrawnIntoThePrimary) {
  host_fault_set(SysFault::flip_chain);
  ASSERT_EQ(start(), 1);
  EXPECT_EQ(display.page_flipping, 0);
  EXPECT_EQ(display.target, display.primary);
  EXPECT_NE(direct3d.device, nullptr);
  EXPECT_EQ(shell.flip_enabled, 0);
}

TEST_F(D3DTest, TheDisplayDriverWithHardwareIsChosenUnlessEmulationIsForced) {
  DirectDrawDriver with{{0x5A4C0200, 0, 0, {0, 0, 0, 0, 0, 0, 2, 0}}, "second adapter", "adapter2", false};
  DirectDrawDriver without{{0x5A4C0201, 0, 0, {0, 0, 0, 0, 0, 0, 2, 1}}, "no hardware", "adapter3", true};
  // The final flag marks a driver without 3D hardware, so only the first of these two should be
  // listed.
  ddraw_config.drivers[0] = with;
  ddraw_config.drivers[1] = without;
  ddraw_config.driver_count = 2;
  ASSERT_EQ(start(), 1);
  ASSERT_EQ(display_drivers.count, 2);  // the driver without hardware is left out
  // In DirectDraw a null GUID stands for the active display driver, which takes the first entry
  // ahead of the configured ones.
  EXPECT_EQ(display_drivers.drivers[0].guid_ptr, nullptr);
  EXPECT_STREQ(display_drivers.drivers[1].name, "adapter2");
  // The number is the position in ddraw_config, so adapter2 is 0 here although it is entry 1 in
  // display_drivers. With emulation forced it is -1, the default driver.
  EXPECT_EQ(display.dd->driver, 0);
  restart();
  back_surface.ForceEmulation = 1;
  ASSERT_EQ(start(), 1);
  EXPECT_EQ(display.dd->driver, -1);
}

TEST_F(D3DTest, ADeviceThatCannotBeMadeIsLoggedWithItsResultName) {
  ASSERT_EQ(start(), 1);
  error_log_reset();
  // Flipping the low 16 bits gives a GUID that matches no device on the machine. Start-up has
  // already succeeded and the log is emptied, so what is logged next comes from this one call.
  direct3d.devices[direct3d.chosen].guid.data1 ^= 0xFFFF;
  EXPECT_EQ(d3d_device_create(), 0);
  EXPECT_EQ(log_text(), "Cannot create D3D device\nE_NOINTERFACE\n");
}

// Needs no device, so it runs without the fixture. A code outside the table gives a fixed text and
// not a null pointer, so callers can log the result as it is.
TEST(D3DErrorName, CodesGiveTheirIdentifiers) {
  EXPECT_STREQ(d3d_error_name(DD_OK), "DD_OK");
  EXPECT_STREQ(d3d_error_name(DDERR_SURFACELOST), "DDERR_SURFACELOST");
  EXPECT_STREQ(d3d_error_name(D3DERR_TEXTURE_UNLOCK_FAILED), "D3DERR_TEXTURE_UNLOCK_FAILED");
  EXPECT_STREQ(d3d_error_name(HRESULT(0x12345678)), "Error not in known error list");
}
