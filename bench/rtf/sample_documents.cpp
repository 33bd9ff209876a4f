#include "sample_documents.h"

#include "text/cp1251.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace phonarix::rtf::bench {
namespace {

// Windows-1251 words (written as UTF-8 here, encoded below).
constexpr std::array<std::string_view, 24> kWords{
    "телефон", "прошивка",  "кабель", "драйвер",   "модель", "версия", "загрузчик", "флешер",
    "память",  "настройка", "патч",   "файл",      "сервис", "режим",  "питание",   "разъём",
    "данные",  "программа", "порт",   "интерфейс", "ключ",   "резерв", "архив",     "язык"};

std::string toCp1251Escapes(std::string_view utf8) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (char c : text::utf8ToCp1251Lossy(utf8)) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out.push_back(c);
            continue;
        }
        out += "\\'";
        out.push_back(kHex[byte >> 4]);
        out.push_back(kHex[byte & 0xF]);
    }
    return out;
}

} // namespace

SampleDocument makeCyrillicDocument(std::size_t targetBytes) {
    SampleDocument doc;
    doc.rtf = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}{\\f1\\fmodern"
              "\\fcharset204 Courier New;}}{\\colortbl;\\red0\\green0\\blue0;\\red192\\green0\\blue0;}\n"
              "\\viewkind4\\uc1\\pard\\f0\\fs20\n";
    doc.html = "<html><body style=\"font-family: Arial; font-size: 10pt\">\n";
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245 + 12345;
        return (seed >> 16) & 0x7FFF;
    };
    int paragraph = 0;
    while (doc.rtf.size() < targetBytes) {
        ++paragraph;
        if (paragraph % 10 == 0) {
            doc.rtf += "\\trowd\\trgaph108\\clbrdrt\\brdrs\\cellx2000\\cellx5000\n";
            doc.html += "<table border=\"1\" cellspacing=\"0\">";
            for (int row = 0; row < 3; ++row) {
                doc.rtf += "\\pard\\intbl ";
                doc.html += "<tr>";
                for (int cell = 0; cell < 2; ++cell) {
                    std::string_view word = kWords[next() % kWords.size()];
                    doc.rtf += toCp1251Escapes(word) + "\\cell ";
                    doc.html += "<td>" + std::string(word) + "</td>";
                }
                doc.rtf += "\\row\n";
                doc.html += "</tr>";
            }
            doc.rtf += "\\pard\n";
            doc.html += "</table>\n";
            continue;
        }
        bool listItem = paragraph % 4 == 0;
        if (listItem) {
            doc.rtf += "{\\pntext\\f0 \\'95\\tab}\\pard\\fi-360\\li720 ";
            doc.html += "<p style=\"margin-left: 48px; text-indent: -24px\">\u2022\t";
        } else {
            doc.rtf += "\\pard\\sa120 ";
            doc.html += "<p style=\"margin-bottom: 8px\">";
        }
        int words = 30 + static_cast<int>(next() % 40);
        for (int w = 0; w < words; ++w) {
            std::string_view word = kWords[next() % kWords.size()];
            unsigned style = next() % 16;
            if (style == 0) {
                doc.rtf += "{\\b " + toCp1251Escapes(word) + "}";
                doc.html += "<b>" + std::string(word) + "</b>";
            } else if (style == 1) {
                doc.rtf += "{\\i\\cf2 " + toCp1251Escapes(word) + "}";
                doc.html += "<i><span style=\"color: #c00000\">" + std::string(word) + "</span></i>";
            } else {
                doc.rtf += toCp1251Escapes(word);
                doc.html += word;
            }
            doc.rtf += w + 1 < words ? " " : ".";
            doc.html += w + 1 < words ? " " : ".";
        }
        doc.rtf += "\\par\n";
        doc.html += "</p>\n";
    }
    doc.rtf += "}";
    doc.html += "</body></html>\n";
    return doc;
}

} // namespace phonarix::rtf::bench
