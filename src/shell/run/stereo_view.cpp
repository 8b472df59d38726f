/*
 * Defines the stereo record, zeroed so that drawing begins with one pass.
 */
#include "shell/run/stereo_view.h"

StereoState stereo{};
