// The control's HTTP GET: one request at a time on a non-blocking socket, so that every wait can
// be bounded and given up at once when the item is stopped. Redirects are followed a few times;
// only a 200 answer opens the body.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "wmp_network.h"

namespace wmpocx {
namespace {

// Every wait runs in select steps of this length, so a stop is noticed within about one step.
constexpr int kStepMs = 100;
// A head that grows past this many bytes without its empty line fails the request.
constexpr size_t kHeadLimit = 8192;

// Compares exactly n bytes; both callers check that the text holds n bytes before calling.
bool SameNoCase(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool StartsNoCase(const std::string& text, const char* prefix) {
  const size_t n = std::strlen(prefix);
  return text.size() >= n && SameNoCase(text.c_str(), prefix, n);
}

struct Target {
  std::string host, path;
  u_short port = 80;
};

// "http://host[:port][/path]"; false for any other form.
bool ParseUrl(const std::string& url, Target& t) {
  if (!StartsNoCase(url, "http://")) return false;
  const std::string rest = url.substr(7);
  const size_t slash = rest.find('/');
  std::string authority = rest.substr(0, slash);
  t.path = slash == std::string::npos ? "/" : rest.substr(slash);
  if (t.path.find_first_of("\r\n ") != std::string::npos) return false;
  // The last colon splits off the port: "host:8000" gives 8000. A port that is empty, longer than
  // five characters, not all digits, 0 or above 65535 rejects the URL.
  const size_t colon = authority.rfind(':');
  if (colon != std::string::npos) {
    const std::string port = authority.substr(colon + 1);
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return false;
    const unsigned long value = std::stoul(port);
    if (value == 0 || value > 65535) return false;
    t.port = static_cast<u_short>(value);
    authority.resize(colon);
  }
  t.host = authority;
  // Refuses an empty host and one with "@", "/", CR, LF or space, which would not fit the Host
  // header.
  return !t.host.empty() && t.host.find_first_of("@/\r\n ") == std::string::npos;
}

std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    // Any character at 0x80 or above yields an empty string, and Open then tries no request at
    // all.
    if (c >= 0x80) return {};  // no IRIs: the control asks for plain URLs
    out += static_cast<char>(c);
  }
  return out;
}

// A Location relative to `base` ("/x" or "x") made absolute.
std::string Absolute(const std::string& base, const std::string& location) {
  // A Location with any scheme is returned unchanged; ParseUrl later refuses it unless it is http.
  if (StartsNoCase(location, "http://") || location.find("://") != std::string::npos) return location;
  // The base has passed ParseUrl, so the first slash after the 7-character scheme ends the origin.
  const size_t hostEnd = base.find('/', 7);
  const std::string origin = base.substr(0, hostEnd);
  if (!location.empty() && location[0] == '/') return origin + location;
  const std::string path = hostEnd == std::string::npos ? "/" : base.substr(hostEnd);
  return origin + path.substr(0, path.rfind('/') + 1) + location;
}

}  // namespace

bool IsNetworkUrl(const std::u16string& url) {
  return url.size() > 7 && _wcsnicmp(url.c_str(), u"http://", 7) == 0;
}

CHttpGet::~CHttpGet() { Drop(); }

// The handle is reset after closing, so the destructor and the redirect loop never close one
// socket twice.
void CHttpGet::Drop() {
  if (socket_ != INVALID_SOCKET) closesocket(socket_);
  socket_ = INVALID_SOCKET;
}

// For write it waits until the socket is writable (connect finished or room to send), otherwise
// readable. False on timeout, stop, a select failure or the socket showing in the exception set,
// as a refused non-blocking connect does.
bool CHttpGet::WaitFor(bool write, int limitMs) {
  for (int waited = 0; waited < limitMs && !stop_; waited += kStepMs) {
    fd_set set, failed;
    FD_ZERO(&set);
    FD_SET(socket_, &set);
    FD_ZERO(&failed);
    FD_SET(socket_, &failed);
    timeval step = {0, kStepMs * 1000};
    // Winsock ignores select's first argument.
    const int ready = select(0, write ? nullptr : &set, write ? &set : nullptr, &failed, &step);
    if (ready < 0 || FD_ISSET(socket_, &failed)) return false;
    if (ready > 0 && FD_ISSET(socket_, &set)) return true;
  }
  return false;
}

// At most kRedirectLimit + 1 requests: the first plus five redirects, each failed hop closing its
// socket before the next.
bool CHttpGet::Open(const std::u16string& url) {
  std::string current = Narrow(url);
  for (int hops = 0; hops <= kRedirectLimit && !current.empty(); ++hops) {
    std::string redirect;
    if (Request(current, &redirect)) return true;
    Drop();
    // A failure that is not a redirect ends the open, as does a 3xx answer without a Location.
    if (redirect.empty()) return false;
    current = Absolute(current, redirect);
  }
  return false;
}

bool CHttpGet::Request(const std::string& url, std::string* redirect) {
  Target t;
  if (!ParseUrl(url, t)) return false;
  // A dotted address is used as is; otherwise the name is looked up and its first IPv4 address
  // taken.
  ULONG address = inet_addr(t.host.c_str());
  if (address == INADDR_NONE) {
    hostent* found = gethostbyname(t.host.c_str());
    if (!found || !found->h_addr_list || !found->h_addr_list[0]) return false;
    std::memcpy(&address, found->h_addr_list[0], sizeof address);
  }
  socket_ = socket(AF_INET, SOCK_STREAM, 0);
  u_long nonBlocking = 1;
  if (socket_ == INVALID_SOCKET || ioctlsocket(socket_, FIONBIO, &nonBlocking) != 0) return false;
  sockaddr_in remote = {};
  remote.sin_family = AF_INET;
  remote.sin_port = htons(t.port);
  remote.sin_addr.s_addr = address;
  // On the non-blocking socket connect returns at once; its outcome comes from waiting for
  // writability and then reading SO_ERROR.
  connect(socket_, reinterpret_cast<sockaddr*>(&remote), sizeof remote);
  if (!WaitFor(true, kConnectLimitMs)) return false;
  int error = 0, size = sizeof error;
  if (getsockopt(socket_, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) != 0 || error) return false;

  // An HTTP/1.0 request, so the server ends the body by closing, which Read takes as the end when
  // no length was stated.
  const std::string request = "GET " + t.path + " HTTP/1.0\r\nHost: " + t.host + "\r\nUser-Agent: WMPlayer\r\n\r\n";
  for (size_t sent = 0; sent < request.size();) {
    const int n = send(socket_, request.data() + sent, static_cast<int>(request.size() - sent), 0);
    if (n > 0) {
      sent += static_cast<size_t>(n);
    } else if (n < 0 && WSAGetLastError() == WSAEWOULDBLOCK && WaitFor(true, kConnectLimitMs)) {
      continue;
    } else {
      return false;
    }
  }

  // The head, up to its empty line; what follows it is the body's start.
  head_.clear();
  pending_.clear();
  size_t end = std::string::npos;
  // The size check runs before each 1 KiB read, so the head may pass kHeadLimit by up to one piece
  // before it fails.
  while ((end = head_.find("\r\n\r\n")) == std::string::npos) {
    if (head_.size() > kHeadLimit || !WaitFor(false, kReceiveLimitMs)) return false;
    char piece[1024];
    const int n = recv(socket_, piece, sizeof piece, 0);
    if (n <= 0) return false;
    head_.append(piece, static_cast<size_t>(n));
  }
  // Body bytes that came in the same reads as the head go to pending_ for Read; head_ keeps its
  // last line's CRLF so Header finds every line end.
  pending_ = head_.substr(end + 4);
  head_.resize(end + 2);

  int status = 0;
  // Accepts an "HTTP/x.y nnn" status line or an "ICY nnn" answer.
  if (std::sscanf(head_.c_str(), "HTTP/%*d.%*d %d", &status) != 1 && std::sscanf(head_.c_str(), "ICY %d", &status) != 1)
    return false;
  if (status >= 300 && status < 400) {
    *redirect = Header("Location");
    return false;
  }
  if (status != 200) return false;
  const std::string length = Header("Content-Length");
  contentLength_ = -1;
  // A length is taken only when it is all digits and under 12 characters; otherwise it stays -1,
  // the live case.
  if (!length.empty() && length.find_first_not_of("0123456789") == std::string::npos && length.size() < 12)
    contentLength_ = std::stoll(length);
  left_ = contentLength_;
  return true;
}

std::string CHttpGet::Header(const char* name) const {
  const std::string wanted = std::string(name) + ":";
  // Starts after the status line; each header line begins two bytes past a CRLF, and the loop
  // stops at the empty line.
  for (size_t at = head_.find("\r\n"); at != std::string::npos; at = head_.find("\r\n", at + 2)) {
    const size_t line = at + 2;
    if (head_.compare(line, 2, "\r\n") == 0) break;
    // The name is matched together with its colon, so a header whose name only begins with the
    // wanted one does not match.
    if (head_.size() - line < wanted.size() || !SameNoCase(head_.c_str() + line, wanted.c_str(), wanted.size()))
      continue;
    size_t from = line + wanted.size();
    const size_t to = head_.find("\r\n", from);
    while (from < to && (head_[from] == ' ' || head_[from] == '\t')) ++from;
    return head_.substr(from, to - from);
  }
  return {};
}

int CHttpGet::Read(void* buffer, int bytes) {
  if (socket_ == INVALID_SOCKET || bytes < 0) return -1;
  // With a stated length, reads never pass the body's end: once left_ is 0 Read returns 0 without
  // touching the socket.
  if (left_ >= 0 && bytes > left_) bytes = static_cast<int>(left_);
  if (bytes == 0) return 0;
  int n = 0;
  // Bytes that arrived with the head are served before any recv.
  if (!pending_.empty()) {
    n = static_cast<int>(std::min(pending_.size(), static_cast<size_t>(bytes)));
    std::memcpy(buffer, pending_.data(), static_cast<size_t>(n));
    pending_.erase(0, static_cast<size_t>(n));
  } else {
    if (!WaitFor(false, kReceiveLimitMs)) return -1;
    n = recv(socket_, static_cast<char*>(buffer), bytes, 0);
    if (n < 0) return -1;
    // The server closing a body of stated length early is a failure; without a length, its end.
    if (n == 0) return left_ > 0 ? -1 : 0;
  }
  // An unknown length (-1) stays unknown.
  if (left_ > 0) left_ -= n;
  return n;
}

// The body's end counts as failure here too, so a stream cut short inside a head field fails.
bool CHttpGet::ReadExact(void* buffer, int bytes) {
  auto* at = static_cast<char*>(buffer);
  while (bytes > 0) {
    const int n = Read(at, bytes);
    if (n <= 0) return false;
    at += n;
    bytes -= n;
  }
  return true;
}

// Discards in pieces of at most 512 bytes; the end of the body counts as failure.
bool CHttpGet::Skip(DWORD bytes) {
  char scrap[512];
  while (bytes) {
    const int n = Read(scrap, static_cast<int>(std::min<DWORD>(bytes, sizeof scrap)));
    if (n <= 0) return false;
    bytes -= static_cast<DWORD>(n);
  }
  return true;
}

}  // namespace wmpocx
