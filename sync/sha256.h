// SPDX-License-Identifier: Apache-2.0
#pragma once
// SHA-256 (FIPS 180-4), for the ids of the documents a device sends: a row's id is
// the hash of what makes it that row, so the same row always has the same id.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace boramsol {

class Sha256 {
public:
    Sha256();
    void update(std::string_view bytes);
    // The digest of everything given so far; the hash can be fed on after it.
    std::array<std::uint8_t, 32> digest() const;
    // The same as 64 lower-case hex digits.
    std::string hex() const;

private:
    void _block(const std::uint8_t* block);

    std::array<std::uint32_t, 8> _state{};
    std::array<std::uint8_t, 64> _buffer{};
    std::size_t _buffered = 0;
    std::uint64_t _length = 0;  // bytes given
};

// The hash of `bytes` as 64 lower-case hex digits.
std::string sha256_hex(std::string_view bytes);

}  // namespace boramsol
