// The settings' button slots: one command number per button of the hardware-button table, the
// default assignments, and the binding of every slot to the button map.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "core/window/button_command_callback.h"
#include "core/settings/button_table.h"
#include "core/settings/registry_values.h"
#include "core/settings/settings.h"

namespace {

// Only the first 20 slots go into "buttoncommands", as 80 bytes. Later slots are saved in
// "customcommands" as pairs of button code and command.
constexpr int kStoredSlots = 20;  // "buttoncommands" holds the fixed buttons' slots

// A default assignment: a fixed slot, or the first button with a virtual key.
struct DefaultCommand {
  // When set, slotOrKey is a virtual key resolved by FindButtonByKey; otherwise it is the slot
  // index itself.
  bool byKey;
  DWORD slotOrKey;
  DWORD command;
};

// A command can have several defaults, and each of them is applied: command 1 goes to slots 0 and
// 15 and to the button with key 0xB3.
constexpr DefaultCommand kDefaultCommands[] = {
    {false, 0, 1},     {false, 15, 1},    {false, 4, 6},     {false, 3, 5},     {true, 0xB3, 1},
    {true, 0xB1, 6},   {true, 0xB0, 5},   {false, 1, 8},     {false, 16, 8},    {false, 2, 9},
    {false, 17, 9},    {true, '1', 21},   {true, '2', 4},    {true, '3', 11},   {true, '0', 7},
    {true, 0x77, 13},  {true, 0x78, 12},  {true, 'R', 21},   {true, 'S', 4},    {true, 'V', 11},
    {true, 'M', 7},
};

constexpr DWORD kLockSafeCommands[] = {1, 5, 6, 8, 9, 19, 20};

// A negative result means the key has no button, and every caller skips it.
int SlotOf(const DefaultCommand& d) { return d.byKey ? FindButtonByKey(d.slotOrKey) : static_cast<int>(d.slotOrKey); }

}  // namespace

DWORD CSettings::GetButtonCommand(int slot) const {
  // A slot outside the table reads as 0, which means no command.
  return slot >= 0 && slot < buttonSlotCount ? buttonCommands[static_cast<size_t>(slot)] : 0;
}

bool CSettings::HasButtonCommand(DWORD command) const { return FindButtonCommand(command, 0) >= 0; }

// A negative start is taken as 0, and the result is -1 when no slot holds the command. Calling
// again from the found slot plus one walks every match.
int CSettings::FindButtonCommand(DWORD command, int fromSlot) const {
  for (int slot = fromSlot < 0 ? 0 : fromSlot; slot < buttonSlotCount; ++slot) {
    if (buttonCommands[static_cast<size_t>(slot)] == command) return slot;
  }
  return -1;
}

// Slots outside the table are ignored. Each change is bound at once, so the button map stays in
// step with the array.
void CSettings::SetButtonCommand(int slot, DWORD command) {
  if (slot < 0 || slot >= buttonSlotCount) return;
  buttonCommands[static_cast<size_t>(slot)] = command;
  BindButton(slot, command, this, ButtonCommandCallback, mapAllButtons);
}

// Passing FALSE binds every slot to 0 but keeps the array, so a later call with TRUE restores the
// bindings.
void CSettings::ApplyButtonCommands(BOOL enable) {
  for (int slot = 0; slot < buttonSlotCount; ++slot) {
    BindButton(slot, enable ? buttonCommands[static_cast<size_t>(slot)] : 0, this, ButtonCommandCallback,
               mapAllButtons);
  }
}

void CSettings::ResetButtonCommands() {
  // Clears every slot first, so slots without a default end with no command.
  for (int slot = 0; slot < buttonSlotCount; ++slot) buttonCommands[static_cast<size_t>(slot)] = 0;
  for (const DefaultCommand& d : kDefaultCommands) {
    int slot = SlotOf(d);
    if (slot >= 0) SetButtonCommand(slot, d.command);
  }
}

int CSettings::AssignCommandDefaults(DWORD command) {
  int assigned = 0;
  for (const DefaultCommand& d : kDefaultCommands) {
    if (d.command != command) continue;
    int slot = SlotOf(d);
    if (slot < 0) continue;
    SetButtonCommand(slot, command);
    ++assigned;
  }
  // Returns how many slots were assigned. When none were, it returns command minus 1: command 22
  // gives 21, and command 0 gives -1.
  return assigned ? assigned : static_cast<int>(command) - 1;
}

void CSettings::RebuildButtonCommands(DWORD command) {
  if (command >= 1 && command <= 21) AssignCommandDefaults(command);
}

bool CSettings::IsLockSafeCommand(DWORD command) const {
  // With permitActions at 0, no command is lock-safe.
  if (!permitActions) return false;
  for (DWORD safe : kLockSafeCommands) {
    if (safe == command) return true;
  }
  return false;
}

void CSettings::LoadButtonCommands(HKEY key) {
  LoadButtons();
  // The table now holds the custom buttons too; every one of them gets a slot.
  const int slots = GetButtonCount();
  // Keeps the first min(old, new) commands, and any added slots start at 0.
  if (slots != buttonSlotCount) {
    auto grown = std::make_unique<DWORD[]>(static_cast<size_t>(slots));
    std::memcpy(grown.get(), buttonCommands.get(), sizeof(DWORD) * static_cast<size_t>(std::min(slots, buttonSlotCount)));
    buttonCommands = std::move(grown);
    buttonSlotCount = slots;
  }
  std::vector<BYTE> pairs;
  if (ReadRegBinary(key, u"customcommands", &pairs)) {
    // Reads 8 bytes per pair, code then command. A shorter remainder is ignored, and codes with no
    // button are skipped.
    for (size_t at = 0; at + 8 <= pairs.size(); at += 8) {
      DWORD code, command;
      std::memcpy(&code, &pairs[at], 4);
      std::memcpy(&command, &pairs[at + 4], 4);
      int slot = FindButtonByCode(code);
      if (slot >= 0) SetButtonCommand(slot, command);
    }
  }
  std::vector<BYTE> stored;
  // The stored value is used only when it is exactly 80 bytes, and it overwrites only the first 20
  // slots. Anything else falls back to the defaults.
  if (ReadRegBinary(key, u"buttoncommands", &stored) && stored.size() == kStoredSlots * sizeof(DWORD)) {
    std::memcpy(buttonCommands.get(), stored.data(), stored.size());
  } else {
    ResetButtonCommands();
  }
  ApplyButtonCommands(TRUE);
}

void CSettings::AddButtonCommands(std::vector<StoredValue>* values) const {
  const BYTE* slots = reinterpret_cast<const BYTE*>(buttonCommands.get());
  values->push_back({u"buttoncommands", REG_BINARY, std::vector<BYTE>(slots, slots + kStoredSlots * sizeof(DWORD))});
  // With no slots beyond the fixed 20, "customcommands" is not written.
  if (buttonSlotCount <= kStoredSlots) return;
  std::vector<BYTE> pairs;
  for (int slot = kStoredSlots; slot < buttonSlotCount; ++slot) {
    // Storing the button code rather than the slot lets LoadButtonCommands find the slot again
    // through FindButtonByCode.
    const DWORD code = static_cast<DWORD>(GetButtonCode(slot));
    const DWORD command = buttonCommands[static_cast<size_t>(slot)];
    const BYTE* c = reinterpret_cast<const BYTE*>(&code);
    const BYTE* m = reinterpret_cast<const BYTE*>(&command);
    pairs.insert(pairs.end(), c, c + 4);
    pairs.insert(pairs.end(), m, m + 4);
  }
  values->push_back({u"customcommands", REG_BINARY, std::move(pairs)});
}
