// Point-to-point message queues over the kernel segment. Each handle is one end; a named queue
// is shared by the processes of the device, and a record is read back with its exact size.
#include <msgqueue.h>
#include <string_view>

#include "coredll/sync/waitable.h"

namespace {

// Sets the calling thread's last-error value and returns FALSE, so that each failure path below
// stays one statement.
BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// Queue operations wait like every other wait: a thread marked for termination ends there.
BOOL Result(zb::kernel::Status st) {
  // EndIfCancelled throws ThreadEnd when the status is Cancelled and CreateThread started this
  // thread. Only a thread the layer did not start gets a cancelled queue operation back as FALSE
  // with ERROR_OPERATION_ABORTED.
  zb::EndIfCancelled(st);
  return st == zb::kernel::Status::Ok ? TRUE : Fail(zb::ErrorOf(st));
}

}  // namespace

extern "C" HANDLE CreateMsgQueue(LPCWSTR name, LPMSGQUEUEOPTIONS options) {
  // A dwSize smaller than the structure is refused, as is a zero maximum record size.
  if (!options || options->dwSize < sizeof(MSGQUEUEOPTIONS) || options->cbMaxMessage == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  zb::kernel::QueueSpec spec;
  spec.maxMessages = options->dwMaxMessages;
  spec.maxSize = options->cbMaxMessage;
  spec.allowBroken = (options->dwFlags & MSGQUEUE_ALLOW_BROKEN) != 0;
  // With bReadAccess FALSE this handle is the writing end. WriteMsgQueue and ReadMsgQueue refuse
  // the wrong end with ERROR_ACCESS_DENIED.
  spec.writeEnd = !options->bReadAccess;
  zb::kernel::Created created = zb::kernel::CreateQueue(name ? std::u16string_view(name) : std::u16string_view(), spec);
  // Existed counts as success: the handle opens the queue already there under that name. Invalid
  // becomes ERROR_INVALID_PARAMETER here instead of ErrorOf's ERROR_INVALID_HANDLE, because no
  // handle exists yet and the fault lies in the arguments.
  if (created.status != zb::kernel::Status::Ok && created.status != zb::kernel::Status::Existed) {
    SetLastError(created.status == zb::kernel::Status::Invalid ? ERROR_INVALID_PARAMETER : zb::ErrorOf(created.status));
    return nullptr;
  }
  HANDLE handle = zb::HandleFor(std::make_shared<zb::WaitableObject>(created.ref));
  // The last-error value is set even on success, so a caller can tell a new queue (ERROR_SUCCESS)
  // from an opened one (ERROR_ALREADY_EXISTS).
  SetLastError(created.status == zb::kernel::Status::Existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

extern "C" BOOL WriteMsgQueue(HANDLE queue, LPVOID buffer, DWORD dataSize, DWORD timeout, DWORD flags) {
  auto ref = zb::RefOf(queue, zb::kernel::Kind::Queue);
  if (!ref) return Fail(ERROR_INVALID_HANDLE);
  if (!ref->writeEnd) return Fail(ERROR_ACCESS_DENIED);
  // A null buffer is accepted only with dataSize 0, which writes a zero-length record.
  if (!buffer && dataSize) return Fail(ERROR_INVALID_PARAMETER);
  return Result(zb::kernel::QueueWrite(*ref, buffer, dataSize, timeout, flags, zb::CancelMark()));
}

extern "C" BOOL ReadMsgQueue(HANDLE queue, LPVOID buffer, DWORD bufferSize, LPDWORD bytesRead, DWORD timeout,
                             DWORD* flags) {
  auto ref = zb::RefOf(queue, zb::kernel::Kind::Queue);
  if (!ref) return Fail(ERROR_INVALID_HANDLE);
  if (ref->writeEnd) return Fail(ERROR_ACCESS_DENIED);
  if (!bytesRead || (!buffer && bufferSize)) return Fail(ERROR_INVALID_PARAMETER);
  uint32_t size = 0;
  zb::kernel::Status st = zb::kernel::QueueRead(*ref, buffer, bufferSize, &size, timeout, flags, zb::CancelMark());
  *bytesRead = st == zb::kernel::Status::Ok ? size : 0;
  return Result(st);
}

extern "C" BOOL GetMsgQueueInfo(HANDLE queue, LPMSGQUEUEINFO info) {
  auto ref = zb::RefOf(queue, zb::kernel::Kind::Queue);
  if (!ref) return Fail(ERROR_INVALID_HANDLE);
  if (!info || info->dwSize < sizeof(MSGQUEUEINFO)) return Fail(ERROR_INVALID_PARAMETER);
  auto state = zb::kernel::QueueState(*ref);
  // The handle resolved, but the kernel may still have no state for it; that case is reported as
  // an invalid handle.
  if (!state) return Fail(ERROR_INVALID_HANDLE);
  info->dwFlags = 0;
  info->dwMaxMessages = state->maxMessages;
  info->cbMaxMessage = state->maxSize;
  info->dwCurrentMessages = state->current;
  // This reports the same limit as dwMaxMessages. The reader and writer counts are cut to 16 bits.
  info->dwMaxQueueMessages = state->maxMessages;
  info->wNumReaders = static_cast<WORD>(state->readers);
  info->wNumWriters = static_cast<WORD>(state->writers);
  return TRUE;
}

extern "C" BOOL CloseMsgQueue(HANDLE queue) {
  // The kind is checked first, so a handle of another kind passed here fails and stays open.
  if (!zb::RefOf(queue, zb::kernel::Kind::Queue)) return Fail(ERROR_INVALID_HANDLE);
  return CloseHandle(queue);
}
