// Which kind of device the program runs on, for the parts that behave differently on a
// Smartphone (no touch screen, a Back key, navigation-bar text instead of bubbles). The player's
// build of the kit answers it, so that the program and its kit never disagree.
#pragma once
#include "plugins/uikit/platform_probe.h"
