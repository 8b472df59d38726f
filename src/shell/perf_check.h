// The start-up benchmark the front end runs on slow machines.
#pragma once

#include "shell/types.h"

// Draws the performance test for up to ten seconds and gives its score; the
// machine passes with 30.0 or more.
f32 perf_check();
