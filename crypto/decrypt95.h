// De-obfuscation of password-protected Word 6 and Word 95 documents over
// bytes (their XOR obfuscation keyed by the password and the FIB's lKey). The
// document-level step is ozDecrypt95 (model/decrypt.h).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace oz {

// Bytes at the start of the main stream that stay in the clear.
constexpr size_t kClearFib95Bytes = 48;

// The password check and the 16-byte XOR array. True when the password
// matches the verifier in the low 16 bits of lKey; the array is filled
// either way. Units above 0xFF never match: the document's password is
// 8-bit text.
bool word95XorArray(const uint16_t* password, uint32_t lKey, std::array<uint8_t, 16>& xorArray);

// The plaintext of an obfuscated main stream, at the stream's own length.
std::vector<uint8_t> deobfuscate95(std::span<const uint8_t> in, const std::array<uint8_t, 16>& xorArray);

}  // namespace oz
