// The reference counting and interface answering shared by the artwork plug-in's objects: a new
// object holds no reference until the QueryInterface that hands it out, and it is freed when the
// count comes back to 0. Counts are interlocked, since callers may use an object on any thread.
#pragma once
#include <unknwn.h>
#include <windows.h>

#include <initializer_list>

template <typename Interface>
class CArtworkObject : public Interface {
 public:
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
  STDMETHODIMP_(ULONG) Release() override {
    const LONG left = InterlockedDecrement(&refs_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

 protected:
  CArtworkObject() = default;
  virtual ~CArtworkObject() = default;

  // IUnknown and these identifiers are answered with a new reference; anything else with null.
  HRESULT Answer(REFIID riid, void** object, std::initializer_list<GUID> identifiers) {
    if (!object) return E_POINTER;
    bool known = IsEqualGUID(riid, IID_IUnknown);
    for (const GUID& id : identifiers) known = known || IsEqualGUID(riid, id);
    if (!known) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<Interface*>(this);
    AddRef();
    return S_OK;
  }

 private:
  LONG refs_ = 0;
};

// Hands out a freshly made object through its QueryInterface; one that nobody took is freed.
template <typename Object>
HRESULT HandOut(Object* made, REFIID riid, void** out) {
  if (!made) return E_FAIL;
  made->AddRef();
  const HRESULT answer = made->QueryInterface(riid, out);
  made->Release();
  return answer;
}

// Releases the interface it holds when it goes.
template <typename T>
struct CHeld {
  T* object = nullptr;
  CHeld() = default;
  CHeld(const CHeld&) = delete;
  CHeld& operator=(const CHeld&) = delete;
  ~CHeld() {
    if (object) object->Release();
  }
};
