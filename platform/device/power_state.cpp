// The device's power state and its notification queues (see power_state.h). A record that does
// not fit a queue's record size is cut, never dropped: a reader that asked for 44-byte records
// gets 44 bytes.
#include "device/power_state.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <pm.h>
#include <pnp.h>
#include <vector>

namespace zb::device::power {
namespace {

// One queue registered for notices. Power entries filter on kinds and device entries on
// deviceClass; devices tells which of the two the entry is. The entry holds the queue until
// Unsubscribe or Reset releases it.
struct Subscription {
  uint32_t id;
  kernel::ObjectRef queue;
  uint32_t kinds;
  bool devices;
  GUID deviceClass;
};

// Every field is read and written only under lock. The initial values are the ones Reset restores,
// except nextId, which keeps counting.
struct State {
  std::mutex lock;
  std::vector<Subscription> subscriptions;
  // Shared by both kinds of subscription and starting at 1, so ids are nonzero and distinct across
  // kinds.
  uint32_t nextId = 1;
  bool deviceRequestsFail = false;
  std::u16string stateName = u"on";
  uint32_t stateFlags = POWER_STATE_ON;
  uint32_t requestedFlags = 0;
  int switchedOff = 0;
  bool displayEscapes = true;
  uint32_t displayPower = 1;
  std::map<std::u16string, int> devices;
  std::map<std::u16string, int> refused;
};

State& S() {
  static State* state = new State;  // outlives the threads that may still post at exit
  return *state;
}

// Returns 0 when the queue's state cannot be had, which makes Broadcast and AnnounceDevice skip
// that queue.
uint32_t QueueRecordSize(const kernel::ObjectRef& queue) {
  auto info = kernel::QueueState(queue);
  return info ? info->maxSize : 0;
}

// Copies the matching entries under the lock, so callers write to queues with the lock released.
std::vector<Subscription> Matching(bool devices) {
  State& s = S();
  std::lock_guard<std::mutex> hold(s.lock);
  std::vector<Subscription> out;
  for (const Subscription& sub : s.subscriptions)
    if (sub.devices == devices) out.push_back(sub);
  return out;
}

}  // namespace

uint32_t SubscribePower(const kernel::ObjectRef& queue, uint32_t kinds) {
  State& s = S();
  std::lock_guard<std::mutex> hold(s.lock);
  s.subscriptions.push_back({s.nextId, queue, kinds, false, GUID{}});
  return s.nextId++;
}

uint32_t SubscribeDevices(const kernel::ObjectRef& queue, const GUID& deviceClass) {
  State& s = S();
  std::lock_guard<std::mutex> hold(s.lock);
  s.subscriptions.push_back({s.nextId, queue, 0, true, deviceClass});
  return s.nextId++;
}

// The id must belong to the kind named by devices. The queue is released only after the lock is
// dropped.
bool Unsubscribe(uint32_t id, bool devices) {
  State& s = S();
  std::optional<kernel::ObjectRef> queue;
  {
    std::lock_guard<std::mutex> hold(s.lock);
    auto it = std::find_if(s.subscriptions.begin(), s.subscriptions.end(),
                           [&](const Subscription& sub) { return sub.id == id && sub.devices == devices; });
    if (it == s.subscriptions.end()) return false;
    queue = it->queue;
    s.subscriptions.erase(it);
  }
  kernel::Release(*queue);
  return true;
}

int Subscribers(bool devices) { return static_cast<int>(Matching(devices).size()); }

// Each power subscriber whose kinds share a bit with message gets a header up to SystemPowerState,
// followed by the state name with no terminator. The return counts the writes that succeeded.
int Broadcast(uint32_t message, uint32_t flags, std::u16string_view state) {
  int written = 0;
  for (const Subscription& sub : Matching(false)) {
    if (!(sub.kinds & message)) continue;
    const uint32_t limit = QueueRecordSize(sub.queue);
    constexpr uint32_t kHead = offsetof(POWER_BROADCAST, SystemPowerState);
    if (limit < kHead) continue;
    // The name is cut to the whole UTF-16 units that fit. With limit - kHead = 7 and a
    // 10-character name, nameBytes is 6 (three characters), and the header's length field says 6.
    const uint32_t nameBytes = std::min<uint32_t>(static_cast<uint32_t>(state.size() * 2), (limit - kHead) & ~1u);
    std::vector<uint8_t> record(kHead + nameBytes);
    POWER_BROADCAST head{message, flags, nameBytes, {0}};
    std::memcpy(record.data(), &head, kHead);
    std::memcpy(record.data() + kHead, state.data(), nameBytes);
    if (kernel::QueueWrite(sub.queue, record.data(), static_cast<uint32_t>(record.size()), 0, 0, nullptr) ==
        kernel::Status::Ok)
      ++written;
  }
  return written;
}

// Device subscribers whose class matches byte for byte get a DEVDETAIL header up to szName, then
// the name with a terminating zero.
int AnnounceDevice(const GUID& deviceClass, std::u16string_view name, bool attached) {
  int written = 0;
  for (const Subscription& sub : Matching(true)) {
    if (std::memcmp(&sub.deviceClass, &deviceClass, sizeof(GUID)) != 0) continue;
    const uint32_t limit = QueueRecordSize(sub.queue);
    constexpr uint32_t kHead = offsetof(DEVDETAIL, szName);
    // The record must have room for at least the terminator; a queue too small for that gets
    // nothing.
    if (limit < kHead + 2) continue;
    // Example: limit - kHead = 10 gives room for five units, so four characters of the name plus
    // the zero, and the header's name size is 10 bytes.
    const size_t chars = std::min<size_t>(name.size(), (limit - kHead) / 2 - 1);
    std::vector<uint8_t> record(kHead + (chars + 1) * 2);
    DEVDETAIL head{deviceClass, 0, attached ? TRUE : FALSE, static_cast<int>((chars + 1) * 2), {0}};
    std::memcpy(record.data(), &head, kHead);
    // Only the characters are copied; the last unit stays zero from the vector's construction.
    std::memcpy(record.data() + kHead, name.data(), chars * 2);
    if (kernel::QueueWrite(sub.queue, record.data(), static_cast<uint32_t>(record.size()), 0, 0, nullptr) ==
        kernel::Status::Ok)
      ++written;
  }
  return written;
}

void SetDeviceRequestsFail(bool fail) {
  std::lock_guard<std::mutex> hold(S().lock);
  S().deviceRequestsFail = fail;
}

bool DeviceRequestsFail() {
  std::lock_guard<std::mutex> hold(S().lock);
  return S().deviceRequestsFail;
}

void SetSystemState(std::u16string_view name, uint32_t flags) {
  std::lock_guard<std::mutex> hold(S().lock);
  S().stateName = name;
  S().stateFlags = flags;
}

std::u16string SystemStateName() {
  std::lock_guard<std::mutex> hold(S().lock);
  return S().stateName;
}

uint32_t SystemStateFlags() {
  std::lock_guard<std::mutex> hold(S().lock);
  return S().stateFlags;
}

uint32_t LastRequestedFlags() {
  std::lock_guard<std::mutex> hold(S().lock);
  return S().requestedFlags;
}

// Besides setting the suspend state, this sets display power to 4 and counts the call for
// TimesSwitchedOff.
void SwitchOff() {
  std::lock_guard<std::mutex> hold(S().lock);
  S().stateName = u"suspend";
  S().stateFlags = POWER_STATE_SUSPEND;
  S().displayPower = 4;
  ++S().switchedOff;
}

int TimesSwitchedOff() {
  std::lock_guard<std::mutex> hold(S().lock);
  return S().switchedOff;
}

void NoteRequestedFlags(uint32_t flags) {
  std::lock_guard<std::mutex> hold(S().lock);
  S().requestedFlags = flags;
}

void SetDisplayEscapes(bool supported) {
  std::lock_guard<std::mutex> hold(S().lock);
  S().displayEscapes = supported;
}

bool DisplayEscapes() {
  std::lock_guard<std::mutex> hold(S().lock);
  return S().displayEscapes;
}

void SetDisplayPower(uint32_t state) {
  std::lock_guard<std::mutex> hold(S().lock);
  S().displayPower = state;
}

uint32_t DisplayPower() {
  std::lock_guard<std::mutex> hold(S().lock);
  return S().displayPower;
}

void SetDevicePowerState(std::u16string_view device, int state) {
  std::lock_guard<std::mutex> hold(S().lock);
  S().devices[std::u16string(device)] = state;
}

int DevicePowerState(std::u16string_view device) {
  std::lock_guard<std::mutex> hold(S().lock);
  auto it = S().devices.find(std::u16string(device));
  // A device never set reads as 0.
  return it == S().devices.end() ? 0 : it->second;
}

// nullopt lifts the refusal. A given state replaces any earlier one for the device, so one state
// per device is refused at a time, and RefusesDeviceState is true only for that state.
void RefuseDeviceState(std::u16string_view device, std::optional<int> state) {
  std::lock_guard<std::mutex> hold(S().lock);
  if (state) {
    S().refused[std::u16string(device)] = *state;
  } else {
    S().refused.erase(std::u16string(device));
  }
}

bool RefusesDeviceState(std::u16string_view device, int state) {
  std::lock_guard<std::mutex> hold(S().lock);
  auto it = S().refused.find(std::u16string(device));
  return it != S().refused.end() && it->second == state;
}

// Restores every field to its initial value and drops all subscriptions; their queues are released
// after the lock is dropped.
void Reset() {
  State& s = S();
  std::vector<kernel::ObjectRef> queues;
  {
    std::lock_guard<std::mutex> hold(s.lock);
    for (const Subscription& sub : s.subscriptions) queues.push_back(sub.queue);
    s.subscriptions.clear();
    s.deviceRequestsFail = false;
    s.stateName = u"on";
    s.stateFlags = POWER_STATE_ON;
    s.requestedFlags = 0;
    s.switchedOff = 0;
    s.displayEscapes = true;
    s.displayPower = 1;
    s.devices.clear();
    s.refused.clear();
  }
  for (const kernel::ObjectRef& q : queues) kernel::Release(q);
}

}  // namespace zb::device::power
