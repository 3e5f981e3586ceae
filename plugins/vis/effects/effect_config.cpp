// The effects' options dialog ("FX Configure"): stay visible, double-pixel and quad-pixel
// rendering. Quad-pixel disables the double-pixel box while it is checked.
#include "plugins/vis/effects/effect_frame.h"
#include "plugins/vis/effects/effect_options.h"
#include "plugins/vis/vis_options_dialog.h"
#include "plugins/vis/vis_resource.h"

namespace {

constexpr VisCheckBox kEffectBoxes[] = {
    {IDC_EFFECT_PERSIST, kEffectPersist}, {IDC_EFFECT_SCALE2X, kEffectScale2x}, {IDC_EFFECT_SCALE4X, kEffectScale4x}};

DWORD Read(void*, const WCHAR* value) { return ReadEffectValue(value, 0); }
void Write(void*, const WCHAR* value, DWORD number) { WriteEffectValue(value, number); }

void OnCommand(HWND dialog, int id, bool) {
  if (id == IDC_EFFECT_SCALE4X)
    EnableWindow(GetDlgItem(dialog, IDC_EFFECT_SCALE2X), IsDlgButtonChecked(dialog, IDC_EFFECT_SCALE4X) != BST_CHECKED);
}

}  // namespace

void EffectConfig(VisModule* module) {
  if (!module) return;
  VisOptionsDialog options = {kEffectBoxes, 3, nullptr, Read, Write, IDC_EFFECT_SCALE4X, OnCommand, module->description, nullptr};
  ShowVisOptionsDialog(module->hDllInstance, IDD_EFFECT_OPTIONS, module->hwndParent, &options);
}
