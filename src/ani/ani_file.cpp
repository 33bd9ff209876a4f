#include "ani/ani_file.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>

namespace phonarix::ani {

namespace {

using Bytes = std::span<const std::uint8_t>;

std::uint32_t u32(Bytes b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::uint16_t u16(Bytes b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

bool idIs(Bytes b, std::size_t at, std::string_view id) {
    return at + 4 <= b.size() && std::equal(id.begin(), id.end(), b.begin() + static_cast<std::ptrdiff_t>(at),
                                            [](char c, std::uint8_t v) { return static_cast<std::uint8_t>(c) == v; });
}

constexpr std::array<std::string_view, 5> kKnownIds{"anih", "rate", "seq ", "LIST", "icon"};

bool knownIdAt(Bytes b, std::size_t at) {
    return std::any_of(kKnownIds.begin(), kKnownIds.end(), [&](std::string_view id) { return idIs(b, at, id); });
}

bool plausibleHeaderAt(Bytes b, std::size_t at) {
    if (at + 8 > b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < 4; ++i) {
        if (b[at + i] < 0x20 || b[at + i] > 0x7E) {
            return false;
        }
    }
    return true;
}

// Where the next chunk header really is, starting from where the sizes say it is; npos when nothing fits.
std::size_t resync(Bytes b, std::size_t expected, std::size_t after) {
    if (plausibleHeaderAt(b, expected)) {
        return expected;
    }
    constexpr std::ptrdiff_t kWindow = 8;
    for (std::ptrdiff_t distance = 1; distance <= kWindow; ++distance) {
        for (const std::ptrdiff_t sign : {-1, 1}) {
            const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(expected) + sign * distance;
            if (at > static_cast<std::ptrdiff_t>(after) && knownIdAt(b, static_cast<std::size_t>(at)) &&
                static_cast<std::size_t>(at) + 8 <= b.size()) {
                return static_cast<std::size_t>(at);
            }
        }
    }
    return std::string_view::npos;
}

std::vector<std::uint32_t> u32Array(Bytes data) {
    std::vector<std::uint32_t> values(data.size() / 4);
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = u32(data, i * 4);
    }
    return values;
}

} // namespace

std::optional<AniCursor> readAniCursor(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t kFormHeader = 12;
    if (bytes.size() < kFormHeader || !idIs(bytes, 0, "RIFF") || !idIs(bytes, 8, "ACON")) {
        return std::nullopt;
    }

    AniCursor cursor;
    bool haveHeader = false;
    std::vector<std::uint32_t> rates;
    std::vector<std::uint32_t> sequence;
    bool inFrameList = false;

    std::size_t pos = kFormHeader;
    while (pos + 8 <= bytes.size()) {
        const std::size_t dataStart = pos + 8;
        const std::size_t size = std::min<std::size_t>(u32(bytes, pos + 4), bytes.size() - dataStart);
        const Bytes data = bytes.subspan(dataStart, size);
        std::size_t next = dataStart + size + (size & 1);

        if (idIs(bytes, pos, "LIST")) {
            // Step into the list: its sub-chunks follow in line, whatever its size field says.
            inFrameList = size >= 4 && idIs(bytes, dataStart, "fram");
            next = dataStart + 4;
        } else if (idIs(bytes, pos, "anih")) {
            if (size < 36) {
                return std::nullopt;
            }
            auto& h = cursor.header;
            h.frames = u32(data, 4);
            h.steps = u32(data, 8);
            h.width = u32(data, 12);
            h.height = u32(data, 16);
            h.bitCount = u32(data, 20);
            h.planes = u32(data, 24);
            h.defaultRate = u32(data, 28);
            h.flags = u32(data, 32);
            haveHeader = true;
            inFrameList = false;
        } else if (idIs(bytes, pos, "rate")) {
            rates = u32Array(data);
            inFrameList = false;
        } else if (idIs(bytes, pos, "seq ")) {
            sequence = u32Array(data);
            inFrameList = false;
        } else if (idIs(bytes, pos, "icon") && inFrameList) {
            cursor.frames.emplace_back(data.begin(), data.end());
        }
        pos = resync(bytes, next, pos);
        if (pos == std::string_view::npos) {
            break;
        }
    }

    if (!haveHeader || cursor.frames.empty()) {
        return std::nullopt;
    }
    const auto frameCount = static_cast<std::uint32_t>(cursor.frames.size());
    if (!sequence.empty()) {
        if (std::any_of(sequence.begin(), sequence.end(), [&](std::uint32_t f) { return f >= frameCount; })) {
            return std::nullopt;
        }
        cursor.sequence = std::move(sequence);
    } else {
        // Without a sequence the header's step count is all there is: a damaged one must not make us
        // allocate gigabytes, so it is capped far above any real cursor.
        const std::uint32_t steps = std::min(cursor.header.steps != 0 ? cursor.header.steps : frameCount, kMaxSteps);
        for (std::uint32_t step = 0; step < steps; ++step) {
            cursor.sequence.push_back(step % frameCount);
        }
    }
    cursor.rates.resize(cursor.sequence.size(), cursor.header.defaultRate);
    std::copy_n(rates.begin(), std::min(rates.size(), cursor.rates.size()), cursor.rates.begin());
    return cursor;
}

std::optional<IconImage> pickIconImage(std::span<const std::uint8_t> iconFile, int preferredSize) {
    constexpr std::size_t kDirHeader = 6;
    constexpr std::size_t kEntry = 16;
    if (iconFile.size() < kDirHeader || u16(iconFile, 0) != 0) {
        return std::nullopt;
    }
    const std::uint16_t type = u16(iconFile, 2);
    const std::uint16_t count = u16(iconFile, 4);
    if ((type != 1 && type != 2) || count == 0 || iconFile.size() < kDirHeader + count * kEntry) {
        return std::nullopt;
    }

    std::optional<std::size_t> best;
    int bestWidth = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = kDirHeader + i * kEntry;
        const std::uint32_t length = u32(iconFile, entry + 8);
        const std::uint32_t offset = u32(iconFile, entry + 12);
        if (length == 0 || offset > iconFile.size() || length > iconFile.size() - offset) {
            continue;
        }
        const int width = iconFile[entry] == 0 ? 256 : iconFile[entry];
        const int distance = std::abs(width - preferredSize);
        const int bestDistance = std::abs(bestWidth - preferredSize);
        if (!best || distance < bestDistance || (distance == bestDistance && width > bestWidth)) {
            best = entry;
            bestWidth = width;
        }
    }
    if (!best) {
        return std::nullopt;
    }

    const std::size_t entry = *best;
    const std::uint32_t length = u32(iconFile, entry + 8);
    const Bytes image = iconFile.subspan(u32(iconFile, entry + 12), length);
    IconImage picked;
    picked.width = bestWidth;
    picked.height = iconFile[entry + 1] == 0 ? 256 : iconFile[entry + 1];
    if (type == 2) {
        picked.hotspotX = u16(iconFile, entry + 4);
        picked.hotspotY = u16(iconFile, entry + 6);
    }
    constexpr std::array<std::uint8_t, 4> kPngMagic{0x89, 'P', 'N', 'G'};
    picked.png = image.size() >= 4 && std::equal(kPngMagic.begin(), kPngMagic.end(), image.begin());
    if (picked.png) {
        picked.file.assign(image.begin(), image.end());
        return picked;
    }
    // A one-entry directory in front of the chosen image, as a decoder of .ico/.cur files expects.
    picked.file.assign(iconFile.begin(), iconFile.begin() + kDirHeader + kEntry);
    picked.file[4] = 1;
    picked.file[5] = 0;
    std::copy_n(iconFile.begin() + static_cast<std::ptrdiff_t>(entry), kEntry, picked.file.begin() + kDirHeader);
    constexpr std::uint32_t kImageOffset = kDirHeader + kEntry;
    for (std::size_t i = 0; i < 4; ++i) {
        picked.file[kDirHeader + 12 + i] = static_cast<std::uint8_t>(kImageOffset >> (8 * i));
    }
    picked.file.insert(picked.file.end(), image.begin(), image.end());
    return picked;
}

} // namespace phonarix::ani
