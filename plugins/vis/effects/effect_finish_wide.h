// The effects' finish 64 pixels a step where the processor permutes bytes across a whole
// vector (AVX-512 VBMI): the neighbours are loads of their own, each row's ends masked off, and a
// table of 256 values is looked up by two permutes of 128 entries. The twirl's and the
// waterfall's gain and brightening are then a lookup rather than words multiplied and narrowed,
// and a frame's finish a few instructions a block.
#pragma once
#include <windows.h>

#include "plugins/vis/effects/effect_picture.h"

bool EffectFinishWideAvailable();

// EffectFinish (effect_picture.h) with `table` (256 values, or null for none). False, having
// done nothing, where the processor has no such permutes.
bool EffectFinishWide(const EffectPicture& p, bool fromScratch, int fade, const BYTE* table);
