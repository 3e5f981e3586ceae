// The storage manager's profiles, as a device's registry holds them: a key for each storage card
// whose "Folder" names the card's folder in the root. A card's folder is gone while the card is
// out, so these are how a program tells a card taken out from a folder that never was.
#include "coredll/registry/storage_profiles.h"

#include <string_view>

namespace zb::registry {
namespace {

std::shared_ptr<Key> ChildOf(const std::shared_ptr<Key>& key, std::u16string_view name) {
  if (std::shared_ptr<Key> child = key->Child(name)) return child;
  return key->AddChild(std::u16string(name));
}

}  // namespace

void PutStorageProfiles(const Roots& roots, const device::Profile& profile) {
  if (profile.storageCards.empty()) return;
  std::shared_ptr<Key> profiles = roots[static_cast<size_t>(FindRoot(u"HKEY_LOCAL_MACHINE"))];
  for (std::u16string_view name : {u"System", u"StorageManager", u"Profiles"}) profiles = ChildOf(profiles, name);
  for (const device::StorageCard& card : profile.storageCards) {
    if (!IsValidKeyName(card.name)) continue;
    const auto* text = reinterpret_cast<const BYTE*>(card.name.c_str());
    ChildOf(profiles, card.name)->SetValue(u"Folder", REG_SZ, std::vector<BYTE>(text, text + (card.name.size() + 1) * sizeof(char16_t)));
  }
}

}  // namespace zb::registry
