// Tables the rasteriser builds once at start-up.
#pragma once

#include "shell/types.h"

void RasterInit();
void RasterShutdown();
