/*
 * Holds the state blocks shared with the fillers and the table they are called through; choosing a
 * set copies all twelve pointers over that table.
 */
#include "render/span_fill.h"

SpanState span_state;
AffineState affine_state;

namespace {
// Position is the slot number: 4 (two-point) + 2 (wrap) + 1 (key) = 7 is SpanLinearWrapKey.
constexpr std::array<SpanFiller, SPAN_SLOTS> GENERIC_SET = {
    SpanPersp,  SpanPerspKey,  SpanPerspWrap,  SpanPerspWrapKey,  SpanLinear,     SpanLinearKey,
    SpanLinearWrap, SpanLinearWrapKey, HalfAffine, HalfAffineKey, HalfAffineWrap, HalfAffineWrapKey};
constexpr std::array<SpanFiller, SPAN_SLOTS> FAMILY6_SET = {
    SpanPerspP6,     SpanPerspKeyP6,     SpanPerspWrapP6,     SpanPerspWrapKeyP6,
    SpanLinearP6,    SpanLinearKeyP6,    SpanLinearWrapP6,    SpanLinearWrapKeyP6,
    HalfAffineP6,    HalfAffineKeyP6,    HalfAffineWrapP6,    HalfAffineWrapKeyP6};
}  // namespace

std::array<SpanFiller, SPAN_SLOTS> SpanFillerTable = GENERIC_SET;

void SelectSpanFillers(int family6) { SpanFillerTable = family6 ? FAMILY6_SET : GENERIC_SET; }
