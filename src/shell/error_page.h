// The full-screen error page and message page. Both wait for the mouse
// button, Enter or Esc; both do nothing while the view or the fonts are not
// there yet, or while a page is already up.
#pragma once

#include <string_view>

void error_screen(std::string_view text);
void message_screen(std::string_view text);
