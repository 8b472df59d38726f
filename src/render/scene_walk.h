// Drawing switches of the scene walk.
#pragma once

#include "shell/types.h"

// Objects enter the depth sort whole.
extern i32 ObjectSortFlag;
// Part-masked models are split at planes.
extern i32 PartSplitFlag;

