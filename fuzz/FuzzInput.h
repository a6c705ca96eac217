#pragma once
// The fuzzer's bytes as a QByteArray without a copy, so that reading one byte
// past the end hits AddressSanitizer's red zone instead of a terminating NUL.

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace mtv::fuzz {

inline QByteArray Input(const uint8_t *data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
}

} // namespace mtv::fuzz
