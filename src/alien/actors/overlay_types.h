// Types without a model of their own take it from the selected overlay
// entry (alien_type_resolve_overlay). When another entry is selected, that
// model goes, and with it everything made of it.
#pragma once

// Releases the model of every type that took it from the overlay entry,
// and first what still draws from it: the aliens' clones (alien_reload
// clones them again from the next entry), the clones of debris waiting on
// the retired list, and the chunks flying with parts of those models or
// with their material tables (debris and blown-off parts).
void overlay_types_release();
