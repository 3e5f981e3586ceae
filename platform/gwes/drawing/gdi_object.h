// GDI objects behind HGDIOBJ values, and the one lock every GDI call takes. A handle holds a
// reference, and a DC holds one to each object selected into it, so deleting a handle while a
// DC still draws with its object never leaves the DC with a dangling object.
#pragma once
#include <memory>
#include <mutex>
#include <type_traits>
#include <typeinfo>
#include <windows.h>

namespace zb::gdi {

class GdiObject : public std::enable_shared_from_this<GdiObject> {
 public:
  virtual ~GdiObject() = default;
  virtual DWORD Type() const = 0;  // OBJ_PEN, OBJ_BRUSH, ...
  // GetObjectW for this object: bytes written, or the size needed when buffer is null.
  virtual int Describe(int size, void* buffer) const { return 0; }
  // Whether DeleteObject may drop the handle now (bitmaps refuse while selected into a DC).
  virtual bool CanDelete() const { return true; }
  bool stock = false;  // stock objects ignore DeleteObject
  HGDIOBJ handle = nullptr;
};

// Every GDI entry point holds this while it runs; drawing is serialised across threads, and
// entry points may call each other (the guard below takes it once a thread). A mutex with no
// destructor to run, so a thread may still draw while the process ends.
extern constinit std::mutex g_lock;
inline std::mutex& Lock() { return g_lock; }

// Drawing on a display DC marks the screen; when the outermost lock of the drawing thread is
// released, the marked drawing is announced to the device's other processes, so a reader that
// sees the announcement never misses pixels still being written.
void MarkScreenDrawn();
void PublishScreenDrawing();  // called with the lock held, by the guard below

// How deep in GDI calls this thread is; the library's own static TLS, read without a call.
extern __thread int t_depth __attribute__((tls_model("initial-exec")));

// Inline, as every GDI call takes it and most take it again for the objects they find.
class LockGuard {
 public:
  LockGuard() {
    if (t_depth++ == 0) Lock().lock();
  }
  ~LockGuard() {
    if (t_depth == 1) PublishScreenDrawing();
    if (--t_depth == 0) Lock().unlock();
  }
  LockGuard(const LockGuard&) = delete;
  LockGuard& operator=(const LockGuard&) = delete;
};
#define ZB_GDI_LOCK ::zb::gdi::LockGuard zb_gdi_guard

// A stale handle fails cleanly: a freed slot's handle value comes back only after millions of
// objects have been made since.
HGDIOBJ AddObject(std::shared_ptr<GdiObject> object);
std::shared_ptr<GdiObject> FindObject(HGDIOBJ handle);
bool RemoveObject(HGDIOBJ handle);

// The object behind a handle without taking a reference, for a call that holds the lock and
// frees nothing while it uses the object: no other thread can free it meanwhile.
GdiObject* HeldObject(HGDIOBJ handle);

// The object as a T, or null.
template <class T>
T* ObjectAs(GdiObject* found) {
  if constexpr (std::is_final_v<T>) {
    return found && typeid(*found) == typeid(T) ? static_cast<T*>(found) : nullptr;  // cheaper: no subclass can be
  } else {
    return dynamic_cast<T*>(found);
  }
}

template <class T>
std::shared_ptr<T> Find(const void* handle) {
  std::shared_ptr<GdiObject> found = FindObject(const_cast<void*>(handle));
  T* object = ObjectAs<T>(found.get());
  return object ? std::shared_ptr<T>(std::move(found), object) : nullptr;  // the one reference, moved
}

template <class T>
T* Held(const void* handle) {
  return ObjectAs<T>(HeldObject(const_cast<void*>(handle)));
}

// Casts for API return values.
template <class H>
H As(HGDIOBJ handle) {
  return reinterpret_cast<H>(handle);
}

}  // namespace zb::gdi
