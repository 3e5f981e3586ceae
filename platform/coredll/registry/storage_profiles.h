// The storage manager's profiles in the device's registry (see storage_profiles.cpp).
#pragma once
#include "coredll/registry/registry_tree.h"
#include "device/profile.h"

namespace zb::registry {

// Puts a key for each storage card of `profile` under
// HKEY_LOCAL_MACHINE\System\StorageManager\Profiles, its "Folder" the card's folder in the root;
// the keys a program or an earlier profile left there stay.
void PutStorageProfiles(const Roots& roots, const device::Profile& profile);

}  // namespace zb::registry
