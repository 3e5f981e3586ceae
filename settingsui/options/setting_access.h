// Getter and setter functions of the settings object's fields for the settings tree, made from
// the field: Get<&CSettings::playAtOpen> reads it as a 32-bit number, Set<...> stores one.
#pragma once
#include "core/settings/settings.h"
#include "settingsui/options/setting_items.h"

template <auto Field>
DWORD Get(CSettings* s) {
  return static_cast<DWORD>(s->*Field);
}

template <auto Field>
void Set(CSettings* s, DWORD value) {
  using T = std::remove_reference_t<decltype(s->*Field)>;
  s->*Field = static_cast<T>(value);
}
