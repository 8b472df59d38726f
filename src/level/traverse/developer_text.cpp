/*
 * Gives the shared message buffer its storage, zero-filled so it starts empty.
 */
#include "level/traverse/developer_text.h"

DeveloperText developer_text{};
