// zbtitle: evaluates a title format against an item built from the command line and prints the
// title, or why there is none. Tag names, on the line and in the format, are those of the
// library's name table, with the short names people type for the common ones ("title", "track").
// A source file's own tags come first, as the library reads them.
//
//   zbtitle --format FMT [--tag NAME=VALUE]... [--source PATH]
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "device/text.h"
#include "file_source.h"
#include "file_tags.h"
#include "media_item.h"
#include "scratch_device.h"

namespace {

// The command line and the terminal speak UTF-8.
using zb::FromUtf8;
using zb::ToUtf8;

// The usage on `to`; asked for (--help) it goes to standard output and is no failure.
int Usage(std::FILE* to = stderr, int status = 2) {
  std::fputs("usage: zbtitle --format FMT [--tag NAME=VALUE]... [--source PATH]\n", to);
  return status;
}

// Short names for tags whose table names are longer; any table name works as well.
constexpr struct {
  const char16_t* alias;
  const char16_t* name;
} kAliases[] = {{u"title", u"Song title"},
                {u"track", u"Track number"},
                {u"tracknumber", u"Track number"},
                {u"albumartist", u"Album artist"}};

// The item zbtitle formats: the short names are tag names in the format as well as on the line.
class CTitleItem : public CMediaItem {
 public:
  STDMETHODIMP GetTagId(LPCWSTR name, DWORD* id) override {
    if (SUCCEEDED(CMediaItem::GetTagId(name, id))) return S_OK;
    for (const auto& a : kAliases)
      if (name && _wcsicmp(name, a.alias) == 0) return CMediaItem::GetTagId(a.name, id);
    return E_FAIL;
  }
};

// A source that is a file on this machine is read on a device of the run's own (nothing is
// written beside it); a device path is read on the device when the file is there. Either way
// the path gives the file tags. Empty when all went well, else why the file gave no tags.
std::string ReadSource(CScratchDevice& device, const std::u16string& source, CMediaItem* item) {
  std::u16string path = source;
  std::error_code error;
  const std::string host = ToUtf8(source);
  const bool hostFile = !source.starts_with(u"\\") && std::filesystem::is_regular_file(host, error);
  if (hostFile && !device.MountFileFolder("zbtitle", host, &path)) return "cannot reach the file";
  item->SetSource(path.c_str());
  std::string why;
  if (hostFile || GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) why = ReadFileTags(path.c_str(), item);
  SetPathNameTags(item, path);
  return why;
}

void Release(IUnknown* object) { object->Release(); }

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) return Usage(stdout, 0);
  std::u16string format, source;
  bool haveFormat = false;
  std::vector<std::u16string> tags;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (i + 1 >= argc) return Usage();
    std::u16string value = FromUtf8(argv[++i]);
    if (std::strcmp(arg, "--format") == 0) {
      format = std::move(value);
      haveFormat = true;
    } else if (std::strcmp(arg, "--source") == 0) {
      source = std::move(value);
    } else if (std::strcmp(arg, "--tag") == 0) {
      tags.push_back(std::move(value));
    } else {
      return Usage();
    }
  }
  if (!haveFormat) return Usage();

  CScratchDevice device;
  CMediaItem* item = new CTitleItem;
  // The source first: setting it empties the item. Its tags and its path's file tags come as the
  // library's file source gives them; tags given on the line take their place.
  if (!source.empty()) {
    if (const std::string why = ReadSource(device, source, item); !why.empty()) {
      std::fprintf(stderr, "zbtitle: %s: %s\n", ToUtf8(source).c_str(), why.c_str());
      Release(item);
      return 1;
    }
  }
  int status = 0;
  // Each instance of a multi-valued tag given twice gets the next instance number.
  DWORD nextInstance = 0;
  for (const std::u16string& tag : tags) {
    const size_t equals = tag.find(u'=');
    if (equals == std::u16string::npos) {
      status = Usage();
      break;
    }
    const std::u16string name = tag.substr(0, equals);
    DWORD id = 0;
    if (FAILED(item->GetTagId(name.c_str(), &id))) {
      std::fprintf(stderr, "zbtitle: unknown tag name \"%s\"\n", ToUtf8(name).c_str());
      status = 2;
      break;
    }
    if (FAILED(item->SetTagFromText(id, nextInstance++, tag.substr(equals + 1)))) {
      std::fprintf(stderr, "zbtitle: \"%s\" is not a value for tag \"%s\"\n", ToUtf8(tag.substr(equals + 1)).c_str(),
                   ToUtf8(name).c_str());
      status = 2;
      break;
    }
  }
  if (status == 0) {
    BSTR title = nullptr;
    LONG missing = 0;
    if (FAILED(item->FormatTitle(MEDIAITEM_TITLE_FORMAT, 0, format.c_str(), &title, &missing))) {
      std::fputs("zbtitle: the format does not evaluate (a bad construct, an unknown function, a wrong "
                 "argument count or a title over 518 characters)\n",
                 stderr);
      status = 1;
    } else if (SysStringLen(title) == 0) {
      // An empty line says nothing; say which fields the item lacked.
      std::fprintf(stderr, "zbtitle: the title is empty: %ld field%s of the format %s no value on this item\n",
                   static_cast<long>(missing), missing == 1 ? "" : "s", missing == 1 ? "has" : "have");
      SysFreeString(title);
      status = 1;
    } else {
      std::printf("%s\n", ToUtf8(std::u16string_view(title, SysStringLen(title))).c_str());
      SysFreeString(title);
    }
  }
  Release(item);
  return status;
}
