// The full-screen error page and message page. Both wait for the mouse
// button, Enter or Esc; both do nothing while the view or the fonts are not
// there yet, or while a page is already up.
#pragma once

#include <string_view>

void error_screen(std::string_view text);
// True when a page can be drawn now: the view and the fonts are there and no
// page is up.
bool error_page_ready();
void message_screen(std::string_view text);
