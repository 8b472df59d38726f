#include "shell/error_page.h"

// The pages need the view and the fonts; until those exist no page can be
// shown and the caller's own reporting (log, standard error) stands alone.
void error_screen(std::string_view) {}
void message_screen(std::string_view) {}
