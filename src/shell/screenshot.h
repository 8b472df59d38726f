// Screenshots of the view as numbered GIF files.
#pragma once

void screenshot();
