// The texts that describe the installation: a module's file version, the platform and its
// version, and the inventory of program and plug-ins that the update check sends.
#pragma once
#include <oleauto.h>
#include <windows.h>

#include <string>

// "%d.%d.%d.%d" of the module file's fixed version; "0" without a version resource.
std::u16string GetFileVersionText(HMODULE module);
// The platform type ("SmartPhone" when the system refuses the question) and " major.minor".
std::u16string GetPlatformText();
// The whole inventory as a new BSTR (SysFreeString it), or null.
BSTR BuildPluginInventory();
// The same text, for tools and tests.
std::u16string PluginInventoryText();
