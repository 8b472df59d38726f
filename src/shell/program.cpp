/*
 * Holds the running program's identity, swgame until it is set otherwise.
 */
#include "shell/program.h"

Program running_program = Program::swgame;
