// The registrar class (atliface.h), in the class table of every process that loads ole32: a
// library's DllRegisterServer creates it in-process, names its own path as "MODULE" and hands it
// the script in its "REGISTRY" resource. Scripts are UTF-8 or UTF-16 text (with or without a
// byte-order mark).
#include <atliface.h>

#include <string>
#include <vector>

#include "ole/class_registration.h"
#include "ole/com_object.h"
#include "ole/registry_script.h"

namespace zb::ole {
namespace {

// Replacement keys are kept in ASCII upper case, so "module" and "MODULE" name the same entry.
// Letters outside a to z are left as they are.
std::u16string Upper(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return out;
}

// The text of a script resource.
std::u16string ScriptText(const BYTE* bytes, DWORD size) {
  // A UTF-16 byte-order mark means little-endian pairs follow. An odd trailing byte is dropped: 7
  // bytes give (7-2)/2 = 2 characters.
  if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    std::u16string text((size - 2) / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(bytes[2 + 2 * i] | bytes[3 + 2 * i] << 8);
    return text;
  }
  // A UTF-8 byte-order mark is skipped. The rest, or the whole resource when there is no mark, is
  // decoded as UTF-8.
  if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    bytes += 3;
    size -= 3;
  }
  const int chars = MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<LPCSTR>(bytes), static_cast<int>(size), nullptr, 0);
  // A conversion that fails or finds nothing yields empty text.
  std::u16string text(chars > 0 ? chars : 0, u'\0');
  if (chars > 0)
    MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<LPCSTR>(bytes), static_cast<int>(size), text.data(), chars);
  while (!text.empty() && text.back() == u'\0') text.pop_back();
  return text;
}

// Replacements last across calls until ClearReplacements. Each script run parses with the set in
// place at that moment.
class Registrar : public ComObject<IRegistrar> {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, void** object) override { return Answer(riid, object, {&IID_IRegistrar}); }

  STDMETHODIMP AddReplacement(LPCOLESTR key, LPCOLESTR item) override {
    // An empty key is refused. Adding the same key again replaces its earlier value.
    if (!key || !item || !*key) return E_INVALIDARG;
    replacements_[Upper(key)] = item;
    return S_OK;
  }
  STDMETHODIMP ClearReplacements() override {
    replacements_.clear();
    return S_OK;
  }
  STDMETHODIMP ResourceRegisterSz(LPCOLESTR file, LPCOLESTR id, LPCOLESTR type) override {
    return FromResource(file, id, type, true);
  }
  STDMETHODIMP ResourceUnregisterSz(LPCOLESTR file, LPCOLESTR id, LPCOLESTR type) override {
    return FromResource(file, id, type, false);
  }
  // A null script runs as an empty one.
  STDMETHODIMP StringRegister(LPCOLESTR script) override { return Run(script ? script : u"", true); }
  STDMETHODIMP StringUnregister(LPCOLESTR script) override { return Run(script ? script : u"", false); }
  STDMETHODIMP ResourceRegister(LPCOLESTR file, UINT id, LPCOLESTR type) override {
    return FromResource(file, MAKEINTRESOURCEW(id), type, true);
  }
  STDMETHODIMP ResourceUnregister(LPCOLESTR file, UINT id, LPCOLESTR type) override {
    return FromResource(file, MAKEINTRESOURCEW(id), type, false);
  }

 private:
  HRESULT Run(std::u16string_view script, bool registering) {
    std::string why;
    auto roots = rgs::Parse(script, replacements_, &why);
    // The script is parsed in full before Register or Unregister is called, so a script that does
    // not parse changes nothing. The reason goes to the debugger output.
    if (!roots) {
      const std::string line = "Registrar: the script does not parse: " + why + "\r\n";
      // The message is widened byte by byte, which keeps ASCII text intact.
      std::u16string wide(line.begin(), line.end());
      OutputDebugStringW(wide.c_str());
      return DISP_E_EXCEPTION;
    }
    return registering ? rgs::Register(*roots) : rgs::Unregister(*roots);
  }

  HRESULT FromResource(LPCOLESTR file, LPCOLESTR id, LPCOLESTR type, bool registering) {
    if (!file || !id || !type) return E_INVALIDARG;
    // The library is usually loaded already (it is registering itself); else it is read as data.
    HMODULE module = GetModuleHandleW(file);
    // Only a module loaded by this call is freed here; a module found already loaded keeps the
    // reference its loader holds.
    const bool ownLoad = module == nullptr;
    if (ownLoad) module = LoadLibraryExW(file, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return HRESULT_FROM_WIN32(GetLastError());
    // This is the result when the named resource is absent.
    HRESULT hr = HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND);
    if (HRSRC found = FindResourceW(module, id, type)) {
      const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
      const DWORD size = SizeofResource(module, found);
      // A resource that cannot be locked gives E_FAIL without running anything.
      hr = bytes ? Run(ScriptText(bytes, size), registering) : E_FAIL;
    }
    if (ownLoad) FreeLibrary(module);
    return hr;
  }

  rgs::Replacements replacements_;
};

// Aggregation is refused. The caller's reference comes from QueryInterface, and the creation
// reference is released right after it.
HRESULT CreateRegistrar(IUnknown* outer, REFIID riid, void** object) {
  if (outer) return CLASS_E_NOAGGREGATION;
  auto* registrar = new Registrar;
  const HRESULT hr = registrar->QueryInterface(riid, object);
  registrar->Release();
  return hr;
}

// The registrar is registered with no system library, so it is found on every device.
const ClassRegistration g_registration(CLSID_Registrar, CreateRegistrar);

}  // namespace
}  // namespace zb::ole
