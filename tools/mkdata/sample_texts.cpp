// Every text of the sample language file, in plain English. A line break
// inside a text is the two characters backslash and n; help lines put a tab
// between the key and its meaning; the diagnostics warning splits its lines
// at single backslashes.
#include <cstdio>

#include "mkdata/sample_data.h"

namespace mkdata {

namespace {

struct Text {
  const char* key;
  const char* text;
};

constexpr Text kTexts[] = {
    // Error and message pages, memory, data-set guard.
    {"ERR_M1", "Something went wrong"},
    {"ERR_M2", "The game has to stop"},
    {"OOM", "Out of memory"},
    {"BADEXE", "This program cannot run\\nwith the data installed here.\\nPlease check the installation."},
    // Front end.
    // The title menu stands on a column half as far in as its widest item
    // is wide, so that item, grown when it is chosen, touches the view's
    // edge: two spaces each side keep it clear (and keep it centred).
    {"OPT0", "  Continue last game  "},
    {"OPT1", "New game"},
    {"OPT2", "Load game"},
    {"OPT3", "Options"},
    {"OPT4", "Quit"},
    {"FAIL486", "This computer is too slow\\nto run the game smoothly."},
    {"FAILWAIT", "Measuring the speed of this computer..."},
    // Loading, pause, abort.
    {"LOAD_CPY", "Copying level files"},
    {"LOAD_MSG", "Loading level"},
    {"PAUSED", "Paused"},
    {"ABORT1", "Leave the game?"},
    {"ABORT2", "Yes"},
    {"ABORT3", "No"},
    // Out of time, per level.
    {"OOT_L1", "Time is up for level 1!"},
    {"OOT_L2", "Time is up for level 2!"},
    {"OOT_L3", "Time is up for level 3!"},
    {"OOT_L4", "Time is up for level 4!"},
    {"OOT_L5", "Time is up for level 5!"},
    {"OOT_L1A", "Too late: the way out of level 1 is closed"},
    {"OOT_L2A", "Too late: the way out of level 2 is closed"},
    {"OOT_L3A", "Too late: the way out of level 3 is closed"},
    {"OOT_L4A", "Too late: the way out of level 4 is closed"},
    {"OOT_L5A", "Too late: the way out of level 5 is closed"},
    // Options menu.
    {"OM_HELP", "Help"},
    {"OM_SOUND", "Sound"},
    {"OM_JOY", "Joystick"},
    {"OM_MOUSE", "Mouse"},
    {"OM_KEY", "Keys"},
    {"OM_PERF", "Performance"},
    {"OM_SK_0", "Skill: easy"},
    {"OM_SK_1", "Skill: normal"},
    {"OM_SK_2", "Skill: hard"},
    {"OM_DISPL", "Display"},
    {"OM_QUIT", "Done"},
    // Sound screen.
    {"SND_TITL", "Sound"},
    {"SND_INFO", "Left and right change the volume"},
    {"SND_FX", "Effects"},
    {"SND_MUSI", "Music"},
    {"SND_DONE", "Done"},
    {"SND_100", "100"},
    {"SND_0", "0"},
    // Display screen.
    {"DSP_BRGT", "Brightness %d"},
    {"DSP_DETH", "Perspective: exact"},
    {"DSP_DETL", "Perspective: fast"},
    {"DSP_QUIT", "Done"},
    // Help pages.
    {"HELP_TOP", "Help"},
    {"HELP_01", "Arrow keys\tturn, walk forwards and back"},
    {"HELP_02", "Shift\trun while held"},
    {"HELP_03", "Caps Lock\trun all the time"},
    {"HELP_04", "Alt\tjump"},
    {"HELP_05", "Ctrl\tfire"},
    {"HELP_06", "Space\tsniper view on and off"},
    {"HELP_07", "A and Z\tlook up and down, zoom the sniper view"},
    {"HELP_08", "X\tsidestep with the turn keys"},
    {"HELP_09", ", and .\tstep to the left and right"},
    {"HELP_10", "[ and ]\tchoose an item"},
    {"HELP_11", "Enter\tuse the item"},
    {"HELP_12", "P or Pause\tpause the game"},
    {"HELP_13", "F1\tthis page"},
    {"HELP_14", "F2 and F3\tsave and load a game"},
    {"HELP_15", "F10 or Esc\tleave the game"},
    {"HELP_16", "F11\tbrighter display, in eight steps"},
    {"HELP_17", "F12\toptions"},
    {"HELP_18", "Options, Keys\tchoose other keys"},
    {"HELP_BOT", "Esc, Enter, an arrow key or a click goes back"},
    // Performance test and diagnostics.
    {"PRF_TEST", "Performance test"},
    {"PRF_P90", "Slow"},
    {"PRF_P166", "Fair"},
    {"PRF_P200", "Good"},
    {"PRF_THIS", "This computer"},
    {"PRF_ELAP", "Running for %d:%04.1f"},
    {"DIAG95A", "Diagnostics"},
    {"DIAG95B", "What this computer offers the game"},
    {"DG_VERS", "Version"},
    {"DG_VW95", "ZUL"},
    {"DG_PROC", "Processor"},
    {"DG_PIP", "Intel family 5"},
    {"DG_PIPP", "Intel family 6 or later"},
    {"DG_PC5", "Cyrix family 5"},
    {"DG_PC6", "Cyrix family 6"},
    {"DG_PAMD5", "AMD family 5"},
    {"DG_PAMD6", "AMD family 6 or later"},
    {"DG_P5", "Family 5"},
    {"DG_P6", "Family 6 or later"},
    {"DG_P486", "486 class"},
    {"DG_MMX", "Multimedia"},
    {"DG_MMXY", "yes"},
    {"DG_MMXN", "no"},
    {"DG_VID", "Display"},
    {"DG_VMEM", "Video memory"},
    {"DG_VDRIV", "Driver"},
    {"DG_VDX", "DirectDraw"},
    {"DG_VTYPE", "Memory"},
    {"DG_LFB", "linear"},
    {"DG_BANK", "bank-switched"},
    {"DGW_BANK", "The display memory is bank-switched.\\Drawing will be slower."},
    {"DG_OPT", "Everything is fine"},
    {"DG_WARN", "Warnings:"},
    // Key map.
    {"KM_LEFT", "Turn left"},
    {"KM_RIGHT", "Turn right"},
    {"KM_UP", "Forwards"},
    {"KM_DOWN", "Backwards"},
    {"KM_JUMP", "Jump"},
    {"KM_SIDEL", "Step left"},
    {"KM_SIDE", "Sidestep"},
    {"KM_SIDER", "Step right"},
    {"KM_SNIPE", "Sniper view"},
    {"KM_FIRE", "Fire"},
    {"KM_TURBO", "Run"},
    {"KM_STURB", "Always run"},
    {"KM_LKUP", "Look up"},
    {"KM_LKDWN", "Look down"},
    {"KM_ZOOMI", "Zoom in"},
    {"KM_ZOOMO", "Zoom out"},
    {"KM_INEXT", "Next item"},
    {"KM_IPREV", "Previous item"},
    {"KM_IUSE", "Use item"},
    {"KM_RESET", "Default keys"},
    {"KM_QUIT", "Done"},
    {"KM_DOIT", "Press the new key (Esc keeps the old one)"},
    // Joystick and mouse screens.
    {"JOY_TEST", "Move and press to test"},
    {"JOY_ENA", "Turn the joystick on"},
    {"JOY_DIS", "Turn the joystick off"},
    {"JOY_GPAD", "Game pad"},
    {"JOY_PROP", "Analogue stick"},
    {"JOY_QUIT", "Done"},
    {"JOY_B", "Buttons"},
    {"JOY_BA", "Fire"},
    {"JOY_BB", "Sniper"},
    {"JOY_BC", "Jump"},
    {"JOY_BD", "Look up"},
    {"JOY_BE", "Look down"},
    {"JOY_BF", "Use item"},
    {"JOY_BG", "Next item"},
    {"JOY_BH", "Previous item"},
    {"JOY_BI", "Zoom in"},
    {"JOY_BJ", "Zoom out"},
    {"JOY_BK", "Sidestep"},
    {"JOY_BL", "Step left"},
    {"JOY_BM", "Step right"},
    {"JOY_BN", "Backwards"},
    {"JOY_BO", "Forwards"},
    {"JOY_BP", "Run"},
    {"JOY_AX0", "X"},
    {"JOY_AX1", "Y"},
    {"JOY_AX2", "Z"},
    {"JOY_AX3", "R"},
    {"JOY_AX4", "U"},
    {"JOY_AX5", "V"},
    {"JOY_A0", "unused"},
    {"JOY_AA", "turn"},
    {"JOY_AB", "look"},
    {"JOY_AC", "step"},
    {"JOY_AD", "turn, reversed"},
    {"JOY_AE", "look, reversed"},
    {"JOY_AF", "step, reversed"},
    {"JOY_AG", "zoom"},
    {"JOY_AH", "zoom, reversed"},
    {"M_ENA", "Mouse on"},
    {"M_DIS", "Mouse off"},
    {"M_NORM", "Normal up and down"},
    {"M_REV", "Reversed up and down"},
    // Load list and save prompt.
    {"SVOPT1", "Choose a saved game"},
    {"SVOPT3", "There are no saved games yet.\\nPress Esc to go back."},
    {"SVBAD", "This saved game cannot be read"},
    {"SV_ASK", "Save the game?"},
    {"SV_TITLE", "Name of the saved game"},
    {"SV_FAIL", "The game could not be saved as %s"},
    // Statistics, debriefing and briefing.
    {"ST_SCR", "Level complete"},
    {"ST_DAMP", "How you did"},
    {"ST_SHF", "Shots fired"},
    {"ST_ACC", "Accuracy"},
    {"ST_SNF", "Sniper shots"},
    {"ST_KILL", "Enemies down"},
    {"ST_HEAD", "Heads"},
    {"DEBTOP", "Report from the field"},
    {"DEBBOT", "Press a key to go on"},
    // What the hero picks up: special weapons' rounds, health and items.
    {"SW_HOME", "Homing rounds"},
    {"SW_SGREN", "Grenades"},
    {"SW_HGREN", "Homing grenades"},
    {"SW_LGREN", "Lobbed grenades"},
    {"SW_BONES", "An air strike"},
    {"SW_H25", "Health"},
    {"SW_H50", "More health"},
    {"SW_H100", "Full health"},
    {"SW_H150", "Extra health"},
    {"SW_LTN", "Lightning"},
    {"SW_DUMMY", "A decoy"},
    {"SW_INTER", "A snapper"},
    {"SW_TWIST", "A twister"},
    {"SW_THUMP", "A thumper"},
    {"SW_HBOMB", "Hand bombs"},
    {"SW_GATT", "Gatling rounds"},
    {"SW_KEY", "A key"},
    {"SW_SEAL", "A seal"},
    {"SW_SBONE", "A bone"},
    // What a ride says as the hero mounts it.
    {"RIDE_SB", "A snowboard!\\nSteer it, and jump to hop"},
    // Demo captions.
    {"DEM_PLY1", "Demo"},
    {"DEM_PLY2", "Press any key to play"},
};

}  // namespace

std::vector<NamedItem> sample_texts() {
  std::vector<NamedItem> items;
  for (const Text& t : kTexts) items.push_back({t.key, text_resource(t.text)});
  // Debriefings by level and outcome, and briefings by level.
  const char* outcomes[][2] = {{"S", "The mission went well."},
                               {"SS", "A clean and quick success."},
                               {"F", "The mission failed."},
                               {"FS", "A failure, but you got out alive."},
                               {"FF", "Everything that could go wrong did."},
                               {"SF", "A success, at a high price."}};
  char key[16], text[128];
  for (int level = 1; level <= 6; ++level) {
    for (const auto& o : outcomes) {
      std::snprintf(key, sizeof key, "DEB%d%s", level, o[0]);
      std::snprintf(text, sizeof text, "Level %d: %s", level, o[1]);
      items.push_back({key, text_resource(text)});
    }
    std::snprintf(key, sizeof key, "BRIEF%d", level);
    // The briefing, as the debriefing does, ends with the key that goes on.
    std::snprintf(text, sizeof text,
                  "Level %d. Find the way through and reach the exit before time runs out.\\n\\nPress a key to go on",
                  level);
    items.push_back({key, text_resource(text)});
  }
  return items;
}

}  // namespace mkdata
