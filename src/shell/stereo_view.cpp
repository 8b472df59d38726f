/*
 * Defines the one stereo state object, value-initialised at start.
 */
#include "shell/stereo_view.h"

StereoState stereo{};
