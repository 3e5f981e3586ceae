// Carrying the pointers of system messages between processes (see msg_marshal.h). Everything the
// receiver gets is its own copy, sized by the message, never by what the other program claims; the
// sender reads and writes its own buffers with copies that fail instead of faulting, so a stray
// address costs the sender an error, not its life.
#include "gwes/messages/msg_marshal.h"

#include <algorithm>
#include <cerrno>
#include <commctrl.h>
#include <cstring>
#include <sys/uio.h>
#include <unistd.h>

#include "gwes/controls/system_classes.h"
#include <winuser_help.h>

namespace zb::wm {
namespace {

constexpr PointerMessage Text(UINT message, Carried how) { return {message, how, 0, false, false, false}; }
constexpr PointerMessage Refused(UINT message) { return {message, Carried::Refused, 0, false, false, false}; }
template <class Record>
constexpr PointerMessage RecordOf(UINT message, bool in, bool out, bool optional = false) {
  return {message, Carried::Record, sizeof(Record), in, out, optional};
}

// The system messages (below WM_USER) that point at memory; every other one carries values.
constexpr PointerMessage kPointerMessages[] = {
    Refused(WM_CREATE),
    Text(WM_SETTEXT, Carried::TextIn),
    Text(WM_GETTEXT, Carried::TextOut),
    Text(WM_SETTINGCHANGE, Carried::TextIn),
    Refused(WM_DRAWITEM),     // a device context of the sender's
    Refused(WM_MEASUREITEM),  // the item's data: a value or a pointer, as the control's owner says
    Refused(WM_DELETEITEM),
    Refused(WM_COMPAREITEM),
    Refused(WM_INITDIALOG),  // the creator's own value, a pointer of its process as often as not
    RecordOf<WINDOWPOS>(WM_WINDOWPOSCHANGED, true, false),
    Refused(WM_NOTIFY),  // records of any size, told apart only by their codes
    RecordOf<HELPINFO>(WM_HELP, true, false, true),  // the shell asks another program's window for its help
    Refused(WM_STYLECHANGED),
    RecordOf<MSG>(WM_GETDLGCODE, true, false, true),
    Refused(EM_GETSEL),  // two pointers
    RecordOf<RECT>(EM_GETRECT, false, true),
    RecordOf<RECT>(EM_SETRECT, true, false),
    RecordOf<RECT>(EM_SETRECTNP, true, false),
    Text(EM_REPLACESEL, Carried::TextIn),
    Refused(EM_GETLINE),  // the buffer's size is inside the buffer
    Refused(SBM_GETRANGE),
    RecordOf<SCROLLINFO>(SBM_SETSCROLLINFO, true, false),
    RecordOf<SCROLLINFO>(SBM_GETSCROLLINFO, true, true),
    // The list and combo boxes' strings are values for an owner-drawn box without strings, and
    // their buffers have no stated size.
    Refused(CB_GETEDITSEL),
    Refused(CB_ADDSTRING),
    Refused(CB_GETLBTEXT),
    Refused(CB_INSERTSTRING),
    Refused(CB_FINDSTRING),
    Refused(CB_SELECTSTRING),
    RecordOf<RECT>(CB_GETDROPPEDCONTROLRECT, false, true),
    Refused(CB_FINDSTRINGEXACT),
    Refused(LB_ADDSTRING),
    Refused(LB_INSERTSTRING),
    Refused(LB_GETTEXT),
    Refused(LB_SELECTSTRING),
    Refused(LB_FINDSTRING),
    Refused(LB_GETSELITEMS),
    RecordOf<RECT>(LB_GETITEMRECT, false, true),
    Refused(LB_FINDSTRINGEXACT),
    Refused(WM_IME_REQUEST),
};

// The layer's controls: their class messages (WM_USER and up) mean what the control's class says,
// so only those listed here cross, each as its class reads it; every other one is refused.
constexpr const char16_t* kControlClasses[] = {
    u"BUTTON",       u"EDIT",           u"STATIC",         u"LISTBOX",         u"SCROLLBAR",
    u"COMBOBOX",     kComboListClass,   WC_LISTVIEWW,      WC_HEADERW,         WC_TREEVIEWW,
    TRACKBAR_CLASSW, TOOLBARCLASSNAMEW, WC_TABCONTROLW,    UPDOWN_CLASSW,      PROGRESS_CLASSW,
};

constexpr PointerMessage Value(UINT message) { return {message, Carried::Value, 0, false, false, false}; }

struct ClassMessage {
  const char16_t* className;
  PointerMessage how;
};

// Class messages of plain numbers (indexes, counts, flags, colours) or of one fixed record, each
// one that only reads the control: from another process a control tells what it shows, and
// nothing there changes its items, their data, its selection, its ranges or its position.
// Handles of items (tree items, image lists) are not numbers another program can know: not here.
constexpr ClassMessage kControlMessages[] = {
    {WC_LISTVIEWW, Value(LVM_GETITEMCOUNT)},
    {WC_LISTVIEWW, Value(LVM_GETNEXTITEM)},
    {WC_LISTVIEWW, Value(LVM_GETTOPINDEX)},
    {WC_LISTVIEWW, Value(LVM_GETCOUNTPERPAGE)},
    {WC_LISTVIEWW, Value(LVM_GETSELECTEDCOUNT)},
    {WC_LISTVIEWW, Value(LVM_GETSELECTIONMARK)},
    {WC_LISTVIEWW, Value(LVM_GETITEMSTATE)},
    {WC_LISTVIEWW, Value(LVM_GETCOLUMNWIDTH)},
    {WC_LISTVIEWW, Value(LVM_GETHEADER)},
    {WC_LISTVIEWW, Value(LVM_GETBKCOLOR)},
    {WC_LISTVIEWW, Value(LVM_GETTEXTCOLOR)},
    {WC_LISTVIEWW, Value(LVM_GETTEXTBKCOLOR)},
    {WC_LISTVIEWW, Value(LVM_GETEXTENDEDLISTVIEWSTYLE)},
    {WC_LISTVIEWW, RecordOf<RECT>(LVM_GETITEMRECT, true, true)},  // left: which part of the row
    {WC_LISTVIEWW, RecordOf<RECT>(LVM_GETVIEWRECT, false, true)},
    {WC_LISTVIEWW, Text(LVM_GETSTRINGWIDTHW, Carried::TextIn)},  // measured in the list's own font
    {WC_TREEVIEWW, Value(TVM_GETCOUNT)},
    {WC_TREEVIEWW, Value(TVM_GETNEXTITEM)},
    {WC_TREEVIEWW, RecordOf<RECT>(TVM_GETITEMRECT, true, true)},  // in: the item, riding in the rectangle
    {TRACKBAR_CLASSW, Value(TBM_GETPOS)},
    {TRACKBAR_CLASSW, Value(TBM_GETRANGEMIN)},
    {TRACKBAR_CLASSW, Value(TBM_GETRANGEMAX)},
    {TRACKBAR_CLASSW, Value(TBM_GETPAGESIZE)},
    {TRACKBAR_CLASSW, Value(TBM_GETLINESIZE)},
    {TRACKBAR_CLASSW, Value(TBM_GETNUMTICS)},
    {TRACKBAR_CLASSW, RecordOf<RECT>(TBM_GETTHUMBRECT, false, true)},
    {TRACKBAR_CLASSW, RecordOf<RECT>(TBM_GETCHANNELRECT, false, true)},
    {PROGRESS_CLASSW, Value(PBM_GETPOS)},
    {UPDOWN_CLASSW, Value(UDM_GETPOS)},
    {UPDOWN_CLASSW, Value(UDM_GETPOS32)},
    {UPDOWN_CLASSW, Value(UDM_GETRANGE)},
    {WC_TABCONTROLW, Value(TCM_GETITEMCOUNT)},
    {WC_TABCONTROLW, Value(TCM_GETCURSEL)},
    {WC_TABCONTROLW, Value(TCM_GETCURFOCUS)},
    {WC_TABCONTROLW, RecordOf<RECT>(TCM_GETITEMRECT, false, true)},
    {TOOLBARCLASSNAMEW, Value(TB_BUTTONCOUNT)},
    {TOOLBARCLASSNAMEW, Value(TB_COMMANDTOINDEX)},
    {TOOLBARCLASSNAMEW, Value(TB_ISBUTTONENABLED)},
    {TOOLBARCLASSNAMEW, Value(TB_ISBUTTONCHECKED)},
    {TOOLBARCLASSNAMEW, Value(TB_ISBUTTONPRESSED)},
    {TOOLBARCLASSNAMEW, Value(TB_ISBUTTONHIDDEN)},
    {TOOLBARCLASSNAMEW, Value(TB_GETSTATE)},
    {TOOLBARCLASSNAMEW, RecordOf<RECT>(TB_GETITEMRECT, false, true)},
    {TOOLBARCLASSNAMEW, RecordOf<RECT>(TB_GETRECT, false, true)},
};

bool IsControlClass(const char16_t* name) {
  if (!name) return false;
  return std::any_of(std::begin(kControlClasses), std::end(kControlClasses),
                     [&](const char16_t* c) { return _wcsicmp(c, name) == 0; });
}

// A text of this process up to its terminator, page by page so that nothing past a mapped page
// is touched; false when unreadable or longer than the most that is carried.
bool ReadOwnText(const char16_t* text, std::vector<uint8_t>* bytes, DWORD* error) {
  const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  std::vector<char16_t> chars;
  auto at = reinterpret_cast<uintptr_t>(text);
  if (at % sizeof(char16_t)) {
    *error = ERROR_NOACCESS;
    return false;
  }
  for (;;) {
    const size_t room = (page - at % page) / sizeof(char16_t);
    char16_t piece[4096];
    const size_t n = std::min(room, std::size(piece));
    if (!ReadOwnMemory(reinterpret_cast<const void*>(at), piece, n * sizeof(char16_t))) {
      *error = ERROR_NOACCESS;
      return false;
    }
    char16_t* end = std::find(piece, piece + n, u'\0');
    chars.insert(chars.end(), piece, end);
    if (chars.size() >= kMostCarriedChars) {
      *error = ERROR_INVALID_PARAMETER;
      return false;
    }
    if (end != piece + n) break;
    at += n * sizeof(char16_t);
  }
  chars.push_back(0);
  bytes->resize(chars.size() * sizeof(char16_t));
  std::memcpy(bytes->data(), chars.data(), bytes->size());
  return true;
}

// Characters of a text buffer up to its terminator or its end.
size_t TextLength(const char16_t* text, size_t chars) { return std::find(text, text + chars, u'\0') - text; }

}  // namespace

PointerMessage PointerMessageOf(UINT message, const char16_t* className) {
  for (const PointerMessage& m : kPointerMessages)
    if (m.message == message) return m;
  if (message >= WM_USER && message < WM_APP && IsControlClass(className)) {
    for (const ClassMessage& c : kControlMessages)
      if (c.how.message == message && _wcsicmp(c.className, className) == 0) return c.how;
    return Refused(message);
  }
  return {message, Carried::Value, 0, false, false, false};
}

// The standard controls' own messages below WM_USER that only read them: counts, lengths of the
// texts (the texts themselves come as copies with WM_GETTEXT), the selection and where things
// are. Item data, which an owner may keep as a pointer, is not read from outside either.
struct ControlRead {
  const char16_t* className;
  UINT message;
};
constexpr ControlRead kStandardReads[] = {
    {u"BUTTON", BM_GETCHECK},        {u"BUTTON", BM_GETSTATE},
    {u"EDIT", EM_GETRECT},           {u"EDIT", EM_GETMODIFY},          {u"EDIT", EM_GETLINECOUNT},
    {u"EDIT", EM_LINEINDEX},         {u"EDIT", EM_LINELENGTH},         {u"EDIT", EM_LINEFROMCHAR},
    {u"EDIT", EM_GETFIRSTVISIBLELINE}, {u"EDIT", EM_GETLIMITTEXT},     {u"EDIT", EM_GETMARGINS},
    {u"EDIT", EM_POSFROMCHAR},       {u"EDIT", EM_CHARFROMPOS},        {u"EDIT", EM_GETPASSWORDCHAR},
    {u"SCROLLBAR", SBM_GETPOS},      {u"SCROLLBAR", SBM_GETSCROLLINFO},
    {u"COMBOBOX", CB_GETCOUNT},      {u"COMBOBOX", CB_GETCURSEL},      {u"COMBOBOX", CB_GETLBTEXTLEN},
    {u"COMBOBOX", CB_GETITEMHEIGHT}, {u"COMBOBOX", CB_GETDROPPEDSTATE}, {u"COMBOBOX", CB_GETTOPINDEX},
    {u"COMBOBOX", CB_GETDROPPEDWIDTH}, {u"COMBOBOX", CB_GETDROPPEDCONTROLRECT},
    {u"LISTBOX", LB_GETCOUNT},       {u"LISTBOX", LB_GETCURSEL},       {u"LISTBOX", LB_GETSEL},
    {u"LISTBOX", LB_GETSELCOUNT},    {u"LISTBOX", LB_GETTEXTLEN},      {u"LISTBOX", LB_GETTOPINDEX},
    {u"LISTBOX", LB_GETCARETINDEX},  {u"LISTBOX", LB_GETITEMHEIGHT},   {u"LISTBOX", LB_GETITEMRECT},
    {u"LISTBOX", LB_ITEMFROMPOINT},
    {kComboListClass, LB_GETCOUNT},  {kComboListClass, LB_GETCURSEL},  {kComboListClass, LB_GETTEXTLEN},
    {kComboListClass, LB_GETTOPINDEX}, {kComboListClass, LB_GETITEMHEIGHT},
};

bool ControlTakes(const char16_t* className, UINT message) {
  if (!IsControlClass(className)) return false;
  if (message >= WM_USER) return message < WM_APP && PointerMessageOf(message, className).how != Carried::Refused;
  return std::any_of(std::begin(kStandardReads), std::end(kStandardReads), [&](const ControlRead& r) {
    return r.message == message && _wcsicmp(r.className, className) == 0;
  });
}

namespace {

// The kernel copies between this process and itself, so an address that is not mapped fails the
// call instead of faulting. `strayIsSource`: the address that may be stray is the one read.
bool CopyOwnMemory(void* to, const void* from, size_t bytes, bool strayIsSource) {
  if (bytes == 0) return true;
  iovec target{to, bytes};
  iovec source{const_cast<void*>(from), bytes};
  const ssize_t n = strayIsSource ? ::process_vm_readv(::getpid(), &target, 1, &source, 1, 0)
                                  : ::process_vm_writev(::getpid(), &source, 1, &target, 1, 0);
  if (n == static_cast<ssize_t>(bytes)) return true;
  if (n < 0 && (errno == ENOSYS || errno == EPERM)) {
    // A host that forbids the call: the copy is made as any in-process one would be.
    std::memcpy(to, from, bytes);
    return true;
  }
  return false;
}

}  // namespace

bool ReadOwnMemory(const void* from, void* to, size_t bytes) { return CopyOwnMemory(to, from, bytes, true); }

bool WriteOwnMemory(void* to, const void* from, size_t bytes) { return CopyOwnMemory(to, from, bytes, false); }

bool PackForProcess(const PointerMessage& how, WPARAM wParam, LPARAM lParam, Packed* packed, DWORD* error) {
  *packed = Packed{};
  const void* pointer = reinterpret_cast<const void*>(lParam);
  switch (how.how) {
    case Carried::Value:
      return true;
    case Carried::Refused:
      *error = ERROR_ACCESS_DENIED;
      return false;
    case Carried::TextIn:
      if (!pointer) {
        packed->mark = CarriedMark::Null;
        return true;
      }
      packed->mark = CarriedMark::Copied;
      return ReadOwnText(static_cast<const char16_t*>(pointer), &packed->bytes, error);
    case Carried::TextOut:
      // Nothing goes out; the answer is written into the buffer when it comes.
      packed->mark = pointer && wParam ? CarriedMark::Copied : CarriedMark::Null;
      return true;
    case Carried::Record:
      if (!pointer) {
        if (!how.optional) {
          *error = ERROR_INVALID_PARAMETER;
          return false;
        }
        packed->mark = CarriedMark::Null;
        return true;
      }
      packed->mark = CarriedMark::Copied;
      if (!how.in) return true;
      packed->bytes.resize(how.recordBytes);
      if (!ReadOwnMemory(pointer, packed->bytes.data(), how.recordBytes)) {
        *error = ERROR_NOACCESS;
        return false;
      }
      return true;
  }
  return false;
}

bool UnpackFromProcess(const PointerMessage& how, CarriedMark mark, WPARAM wParam, std::span<const uint8_t> bytes,
                       Unpacked* unpacked) {
  *unpacked = Unpacked{};
  unpacked->wParam = wParam;
  if (how.how == Carried::Value) return true;
  // An address of another process that did not come through a send of this layer is refused.
  if (how.how == Carried::Refused || (mark != CarriedMark::Copied && mark != CarriedMark::Null)) return false;
  if (mark == CarriedMark::Null) {
    if (how.how == Carried::Record && !how.optional) return false;
    if (how.how == Carried::TextOut) unpacked->wParam = 0;
    return true;
  }
  switch (how.how) {
    case Carried::TextIn: {
      const size_t chars = std::min<size_t>(bytes.size() / sizeof(char16_t), kMostCarriedChars - 1);
      unpacked->buffer.assign((chars + 1) * sizeof(char16_t), 0);
      if (chars) std::memcpy(unpacked->buffer.data(), bytes.data(), chars * sizeof(char16_t));
      break;
    }
    case Carried::TextOut: {
      const size_t chars = std::min<uint64_t>(wParam, kMostCarriedChars);
      unpacked->buffer.assign(std::max<size_t>(chars, 1) * sizeof(char16_t), 0);
      unpacked->wParam = chars;
      break;
    }
    case Carried::Record:
      unpacked->buffer.assign(how.recordBytes, 0);
      if (how.in && !bytes.empty())
        std::memcpy(unpacked->buffer.data(), bytes.data(), std::min<size_t>(bytes.size(), how.recordBytes));
      break;
    default:
      return false;
  }
  unpacked->lParam = reinterpret_cast<LPARAM>(unpacked->buffer.data());
  return true;
}

std::vector<uint8_t> AnswerBytes(const PointerMessage& how, const Unpacked& unpacked, LRESULT) {
  if (!unpacked.lParam) return {};
  if (how.how == Carried::TextOut) {
    const auto* text = reinterpret_cast<const char16_t*>(unpacked.buffer.data());
    const size_t chars = TextLength(text, unpacked.buffer.size() / sizeof(char16_t));
    const auto* first = unpacked.buffer.data();
    return std::vector<uint8_t>(first, first + chars * sizeof(char16_t));
  }
  if (how.how == Carried::Record && how.out) return unpacked.buffer;
  return {};
}

bool TakeAnswer(const PointerMessage& how, WPARAM wParam, LPARAM lParam, std::span<const uint8_t> answer,
                LRESULT* result) {
  void* pointer = reinterpret_cast<void*>(lParam);
  if (!pointer) return true;
  if (how.how == Carried::TextOut) {
    if (wParam == 0) return true;
    const size_t chars = std::min<uint64_t>(answer.size() / sizeof(char16_t), wParam - 1);
    std::vector<char16_t> text(chars + 1, 0);
    if (chars) std::memcpy(text.data(), answer.data(), chars * sizeof(char16_t));
    if (!WriteOwnMemory(pointer, text.data(), text.size() * sizeof(char16_t))) return false;
    *result = static_cast<LRESULT>(chars);
    return true;
  }
  if (how.how == Carried::Record && how.out && !answer.empty())
    return WriteOwnMemory(pointer, answer.data(), std::min<size_t>(answer.size(), how.recordBytes));
  return true;
}

}  // namespace zb::wm
