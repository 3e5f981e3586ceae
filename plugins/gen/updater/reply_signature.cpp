// What makes a reply trusted: an Ed25519 signature (libsodium) by the update service's key over
// the lines before it, and for each download the SHA-256 digest that the signed lines give.
// A signed reply ends in a line "SIGNATURE" and a line of 128 hex digits; what is signed is
// every line before it followed by "\n", so line-end conventions on the way do not matter.
#include <sodium.h>

#include <cstdio>

#include "plugins/gen/updater/plugin_updater.h"

namespace {

constexpr char kSignatureVerb[] = "SIGNATURE";

bool HexToBytes(const std::string& hex, std::vector<uint8_t>* out) {
  if (hex.empty() || hex.size() % 2) return false;  // nor is an empty buffer any of libsodium's
  out->assign(hex.size() / 2, 0);
  size_t length = 0;
  return sodium_hex2bin(out->data(), out->size(), hex.data(), hex.size(), nullptr, &length, nullptr) == 0 &&
         length == out->size();
}

}  // namespace

bool CheckReplySignature(const std::vector<std::string>& lines, const std::vector<uint8_t>& publicKey,
                         size_t* signedLines) {
  *signedLines = 0;
  if (sodium_init() < 0 || publicKey.size() != crypto_sign_PUBLICKEYBYTES) return false;
  for (size_t at = 0; at + 1 < lines.size(); ++at) {
    if (!IsReplyWord(lines[at], kSignatureVerb)) continue;
    std::vector<uint8_t> signature;
    if (!HexToBytes(lines[at + 1], &signature) || signature.size() != crypto_sign_BYTES) return false;
    std::string message;
    for (size_t i = 0; i < at; ++i) message += lines[i] + "\n";
    if (crypto_sign_verify_detached(signature.data(), reinterpret_cast<const unsigned char*>(message.data()),
                                    message.size(), publicKey.data()) != 0)
      return false;
    *signedLines = at;
    return true;
  }
  return false;
}

std::string FileDigest(const std::u16string& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  if (sodium_init() < 0) {
    CloseHandle(file);
    return {};
  }
  crypto_hash_sha256_state state;
  crypto_hash_sha256_init(&state);
  std::vector<uint8_t> buffer(8192);
  DWORD got = 0;
  bool ok = true;
  while ((ok = ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) != FALSE) && got > 0)
    crypto_hash_sha256_update(&state, buffer.data(), got);
  CloseHandle(file);
  if (!ok) return {};
  uint8_t digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256_final(&state, digest);
  char hex[crypto_hash_sha256_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}
