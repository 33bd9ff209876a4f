#include "rtf/metafile.h"

#include <cstdint>

namespace phonarix::rtf {
namespace {

std::uint32_t u16(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 1])) << 8;
}

std::uint32_t u32(std::string_view bytes, std::size_t at) {
    return u16(bytes, at) | u16(bytes, at + 2) << 16;
}

void putU32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::size_t kPlaceableSize = 22;
constexpr std::uint32_t kMetaDibBitBlt = 0x0940;
constexpr std::uint32_t kMetaDibStretchBlt = 0x0B41;
constexpr std::uint32_t kMetaStretchDib = 0x0F43;
constexpr std::uint32_t kEmrStretchDiBits = 81;

} // namespace

std::string dibFromWmf(std::string_view wmf) {
    if (wmf.size() >= kPlaceableSize && u32(wmf, 0) == kPlaceableKey) {
        wmf.remove_prefix(kPlaceableSize);
    }
    if (wmf.size() < 18) {
        return {};
    }
    std::size_t pos = static_cast<std::size_t>(u16(wmf, 2)) * 2; // header size in 16-bit words
    if (pos < 18) {
        pos = 18;
    }
    while (pos + 6 <= wmf.size()) {
        std::size_t recordSize = static_cast<std::size_t>(u32(wmf, pos)) * 2;
        std::uint32_t function = u16(wmf, pos + 4);
        if (recordSize < 6 || recordSize > wmf.size() - pos || function == 0) {
            return {};
        }
        // Offset of the DIB in the record: 6 bytes of size and function, then the record's parameters.
        std::size_t dibAt = 0;
        bool hasBitmap = recordSize > (static_cast<std::size_t>(function >> 8) + 3) * 2;
        if (function == kMetaDibStretchBlt && hasBitmap) {
            dibAt = 6 + 4 + 8 * 2;
        } else if (function == kMetaStretchDib) {
            dibAt = 6 + 4 + 2 + 8 * 2;
        } else if (function == kMetaDibBitBlt && hasBitmap) {
            dibAt = 6 + 4 + 6 * 2;
        }
        if (dibAt != 0 && dibAt < recordSize) {
            return std::string(wmf.substr(pos + dibAt, recordSize - dibAt));
        }
        pos += recordSize;
    }
    return {};
}

std::string dibFromEmf(std::string_view emf) {
    std::size_t pos = 0;
    while (pos + 8 <= emf.size()) {
        std::uint32_t type = u32(emf, pos);
        std::size_t size = u32(emf, pos + 4);
        if (size < 8 || size > emf.size() - pos) {
            return {};
        }
        if (type == kEmrStretchDiBits && size >= 80) {
            std::string_view record = emf.substr(pos, size);
            std::size_t headerAt = u32(record, 48);
            std::size_t headerSize = u32(record, 52);
            std::size_t bitsAt = u32(record, 56);
            std::size_t bitsSize = u32(record, 60);
            if (headerAt <= size && headerSize <= size - headerAt && bitsAt <= size && bitsSize <= size - bitsAt &&
                headerSize > 0) {
                std::string dib(record.substr(headerAt, headerSize));
                dib.append(record.substr(bitsAt, bitsSize));
                return dib;
            }
        }
        pos += size;
    }
    return {};
}

std::string bmpFromDib(std::string_view dib) {
    if (dib.size() < 12) {
        return {};
    }
    std::uint32_t headerSize = u32(dib, 0);
    std::uint64_t colorTable = 0;
    if (headerSize == 12) {
        std::uint32_t bitCount = u16(dib, 10);
        colorTable = bitCount <= 8 ? (std::uint64_t{1} << bitCount) * 3 : 0;
    } else if (headerSize >= 40 && headerSize <= 124 && dib.size() >= 40) {
        std::uint32_t bitCount = u16(dib, 14);
        std::uint32_t compression = u32(dib, 16);
        std::uint64_t used = u32(dib, 32);
        if (used == 0 && bitCount <= 8) {
            used = std::uint64_t{1} << bitCount;
        }
        colorTable = used * 4;
        constexpr std::uint32_t kBitFields = 3;
        if (headerSize == 40 && compression == kBitFields) {
            colorTable += 12;
        }
    } else {
        return {};
    }
    std::uint64_t pixelOffset = 14 + headerSize + colorTable;
    if (pixelOffset > 14 + dib.size()) {
        return {};
    }
    std::string bmp = "BM";
    putU32(bmp, static_cast<std::uint32_t>(14 + dib.size()));
    putU32(bmp, 0);
    putU32(bmp, static_cast<std::uint32_t>(pixelOffset));
    bmp.append(dib);
    return bmp;
}

} // namespace phonarix::rtf
