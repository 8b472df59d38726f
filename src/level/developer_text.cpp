/*
 * Defines the single shared developer text record, value-initialised before use.
 */
#include "level/developer_text.h"

DeveloperText developer_text{};
