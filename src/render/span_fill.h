// The rasteriser's span fillers and their selection by processor family.
#pragma once

// 1 selects the family-6 filler set, 0 the generic set.
void SelectSpanFillers(int family6);
