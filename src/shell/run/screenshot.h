// Screenshots: the picture on screen written to the next free numbered GIF
// file of the current directory (vuda_001.gif, vuda_002.gif, ...), then a
// white flash to show that it was taken.
#pragma once

void screenshot();
