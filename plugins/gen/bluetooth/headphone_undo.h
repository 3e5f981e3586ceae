// The headphone plug-in's undo log: every registry change it makes to the media player's
// settings, kept in the plug-in's settings as "btheadphone_keys" so that the changes are reverted
// at Quit, or at the next start after an unclean end.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "plugins/gen/gen_plugin.h"

struct UndoEntry {
  HKEY root;
  std::u16string subKey;
  bool keyExisted;  // false: the plug-in created the key
  std::u16string valueName;
  bool valueExisted;
  std::u16string oldValue;
};

// The stored value's bytes and back. Counts in a stored value are trusted only as far as the
// value reaches: the log read back ends at the last whole entry.
std::vector<BYTE> SerializeUndoLog(const std::vector<UndoEntry>& log);
std::vector<UndoEntry> ParseUndoLog(const std::vector<BYTE>& bytes);

std::vector<UndoEntry> LoadUndoLog(GenModule& record);
void StoreUndoLog(GenModule& record, const std::vector<UndoEntry>& log);
// Puts back what each entry changed, the last change first.
void RevertUndoLog(const std::vector<UndoEntry>& log);
