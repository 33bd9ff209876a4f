#include "rtf/reader_picture.h"

#include <algorithm>
#include <array>

namespace phonarix::rtf {
namespace {

int hexNibble(unsigned char c) {
    static const auto kTable = [] {
        std::array<signed char, 256> table{};
        table.fill(-1);
        for (int i = 0; i < 10; ++i) {
            table['0' + i] = static_cast<signed char>(i);
        }
        for (int i = 0; i < 6; ++i) {
            table['a' + i] = static_cast<signed char>(10 + i);
            table['A' + i] = static_cast<signed char>(10 + i);
        }
        return table;
    }();
    return kTable[c];
}

} // namespace

void PictureReader::start(std::size_t depth) {
    *this = PictureReader{};
    m_depth = depth;
}

void PictureReader::controlWord(Word word, std::int32_t n) {
    switch (word) {
    case Word::pngblip:
        m_kind = PictureKind::Png;
        break;
    case Word::jpegblip:
        m_kind = PictureKind::Jpeg;
        break;
    case Word::dibitmap:
        m_kind = PictureKind::Dib;
        break;
    case Word::wmetafile:
        m_kind = PictureKind::Wmf;
        break;
    case Word::emfblip:
        m_kind = PictureKind::Emf;
        break;
    case Word::picw:
        m_picw = n;
        break;
    case Word::pich:
        m_pich = n;
        break;
    case Word::picwgoal:
        m_goalw = n;
        break;
    case Word::pichgoal:
        m_goalh = n;
        break;
    case Word::picscalex:
        m_scalex = n;
        break;
    case Word::picscaley:
        m_scaley = n;
        break;
    default:
        break;
    }
}

void PictureReader::hex(std::string_view text) {
    if (m_binary || m_broken) {
        return;
    }
    for (char c : text) {
        int nibble = hexNibble(static_cast<unsigned char>(c));
        if (nibble < 0) {
            if (c != ' ' && c != '\t') {
                m_broken = true;
                return;
            }
            continue;
        }
        if (m_pendingNibble < 0) {
            m_pendingNibble = nibble;
        } else {
            m_data.push_back(static_cast<char>(m_pendingNibble * 16 + nibble));
            m_pendingNibble = -1;
        }
    }
}

void PictureReader::binary(std::string_view bytes) {
    m_data.assign(bytes);
    m_binary = true;
}

std::optional<Picture> PictureReader::picture() const {
    if (m_broken || m_data.empty()) {
        return std::nullopt;
    }
    Picture picture;
    picture.kind = m_kind;
    picture.data = m_data;
    picture.pictureWidth = m_picw;
    picture.pictureHeight = m_pich;
    bool metafile = m_kind == PictureKind::Wmf || m_kind == PictureKind::Emf;
    auto displaySize = [&](std::int32_t goal, std::int32_t native, std::int32_t scale) -> std::int32_t {
        std::int64_t twips = 0;
        if (goal > 0) {
            twips = goal;
        } else if (native > 0) {
            twips = metafile ? static_cast<std::int64_t>(native) * 1440 / 2540 : static_cast<std::int64_t>(native) * 15;
        }
        if (scale > 0) {
            twips = twips * scale / 100;
        }
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(twips, 0, 1440 * 100));
    };
    picture.widthTwips = displaySize(m_goalw, m_picw, m_scalex);
    picture.heightTwips = displaySize(m_goalh, m_pich, m_scaley);
    return picture;
}

} // namespace phonarix::rtf
