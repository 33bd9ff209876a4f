#include "ani_writer.h"

#include <string_view>

namespace phonarix::aniwriter {

namespace {

using Bytes = std::vector<std::uint8_t>;

void put16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(Bytes& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

void putId(Bytes& out, std::string_view id) {
    out.insert(out.end(), id.begin(), id.end());
}

void putChunk(Bytes& out, std::string_view id, const Bytes& data) {
    putId(out, id);
    put32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() % 2 != 0) {
        out.push_back(0);
    }
}

Bytes u32Array(const std::vector<std::uint32_t>& values) {
    Bytes out;
    for (const auto v : values) {
        put32(out, v);
    }
    return out;
}

// The image's bytes as a .cur entry stores them: a BITMAPINFOHEADER, the colour rows and the AND mask rows,
// both bottom-up.
Bytes cursorImage(const CursorFrame& frame) {
    const auto w = static_cast<std::uint32_t>(frame.width);
    const auto h = static_cast<std::uint32_t>(frame.height);
    const std::uint32_t maskStride = (w + 31) / 32 * 4;

    Bytes out;
    put32(out, 40); // BITMAPINFOHEADER
    put32(out, w);
    put32(out, h * 2); // colour image and mask
    put16(out, 1);
    put16(out, 32);
    put32(out, 0); // uncompressed
    put32(out, w * h * 4 + maskStride * h);
    for (int i = 0; i < 4; ++i) {
        put32(out, 0);
    }
    for (std::uint32_t row = h; row-- > 0;) { // bottom-up
        for (std::uint32_t x = 0; x < w; ++x) {
            put32(out, frame.argb[row * w + x]); // little-endian 0xAARRGGBB is B, G, R, A
        }
    }
    for (std::uint32_t row = h; row-- > 0;) {
        Bytes line(maskStride, 0);
        for (std::uint32_t x = 0; x < w; ++x) {
            if ((frame.argb[row * w + x] >> 24) == 0) {
                line[x / 8] = static_cast<std::uint8_t>(line[x / 8] | (0x80 >> (x % 8)));
            }
        }
        out.insert(out.end(), line.begin(), line.end());
    }
    return out;
}

} // namespace

Bytes encodeCursorFile(const std::vector<CursorFrame>& sizes) {
    std::vector<Bytes> images;
    for (const auto& frame : sizes) {
        images.push_back(cursorImage(frame));
    }
    Bytes out;
    put16(out, 0); // reserved
    put16(out, 2); // cursor
    put16(out, static_cast<std::uint32_t>(sizes.size()));
    auto offset = static_cast<std::uint32_t>(6 + 16 * sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const auto& frame = sizes[i];
        out.push_back(static_cast<std::uint8_t>(frame.width >= 256 ? 0 : frame.width));
        out.push_back(static_cast<std::uint8_t>(frame.height >= 256 ? 0 : frame.height));
        out.push_back(0); // palette size
        out.push_back(0);
        put16(out, static_cast<std::uint32_t>(frame.hotspotX));
        put16(out, static_cast<std::uint32_t>(frame.hotspotY));
        put32(out, static_cast<std::uint32_t>(images[i].size()));
        put32(out, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const auto& image : images) {
        out.insert(out.end(), image.begin(), image.end());
    }
    return out;
}

Bytes encodeAniFile(const Animation& animation) {
    const auto frameCount = static_cast<std::uint32_t>(animation.frames.size());
    std::vector<std::uint32_t> sequence = animation.sequence;
    if (sequence.empty()) {
        for (std::uint32_t i = 0; i < frameCount; ++i) {
            sequence.push_back(i);
        }
    }
    const auto steps = static_cast<std::uint32_t>(sequence.size());
    std::vector<std::uint32_t> rates = animation.rates;
    rates.resize(steps, animation.defaultRate);
    const bool withSequence = !animation.sequence.empty();

    const CursorFrame* first =
        animation.frames.empty() || animation.frames.front().empty() ? nullptr : &animation.frames.front().front();
    Bytes header;
    put32(header, 36);
    put32(header, frameCount);
    put32(header, steps);
    put32(header, first != nullptr ? static_cast<std::uint32_t>(first->width) : 0);
    put32(header, first != nullptr ? static_cast<std::uint32_t>(first->height) : 0);
    put32(header, 32);
    put32(header, 1);
    put32(header, animation.defaultRate);
    put32(header, 0x1 | (withSequence ? 0x2 : 0)); // frames are icons; a seq chunk follows

    Bytes frames;
    putId(frames, "fram");
    for (const auto& frame : animation.frames) {
        putChunk(frames, "icon", encodeCursorFile(frame));
    }

    Bytes form;
    putId(form, "ACON");
    putChunk(form, "anih", header);
    putChunk(form, "rate", u32Array(rates));
    if (withSequence) {
        putChunk(form, "seq ", u32Array(sequence));
    }
    putChunk(form, "LIST", frames);

    Bytes file;
    putChunk(file, "RIFF", form);
    return file;
}

} // namespace phonarix::aniwriter
