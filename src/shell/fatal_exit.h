// The one orderly way out after an unrecoverable error.
#pragma once

[[noreturn]] void fatal_exit(int code);
