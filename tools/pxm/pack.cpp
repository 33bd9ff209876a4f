// pxm pack: builds a module file from a payload (or from UTF-8 text with --text).

#include "modules/lzma_decoder.h"
#include "modules/module_file.h"
#include "text/cp1251.h"
#include "verbs.h"

#include <charconv>

namespace phonarix::pxm {

namespace {

std::uint8_t byteValue(std::string_view text, std::string_view what) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > 255) {
        throw UsageError(std::string(what) + " must be a number from 0 to 255, not \"" + std::string(text) + '"');
    }
    return static_cast<std::uint8_t>(value);
}

std::array<std::uint8_t, 3> versionValue(std::string_view text) {
    if (const auto version = modules::parseVersion(text)) {
        return *version;
    }
    throw UsageError("--version must be A.B.C, three numbers from 0 to 255, not \"" + std::string(text) + '"');
}

std::string hexCode(char32_t c) {
    char digits[16];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, static_cast<unsigned>(c), 16);
    std::string code(digits, end);
    for (char& d : code) {
        d = static_cast<char>(std::toupper(static_cast<unsigned char>(d)));
    }
    return "U+" + std::string(code.size() < 4 ? 4 - code.size() : 0, '0') + code;
}

// UTF-8 text (an optional BOM dropped) to Windows-1251 with CR LF line ends.
Bytes textPayload(std::string_view input, std::string_view utf8) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (utf8.substr(0, kBom.size()) == kBom) {
        utf8.remove_prefix(kBom.size());
    }
    const text::EncodeResult encoded = text::utf8ToCp1251(utf8);
    if (encoded.failure) {
        const text::EncodeFailure& at = *encoded.failure;
        const std::string where = std::string(input) + ":" + std::to_string(at.line) + ":" + std::to_string(at.column);
        throw InputError(where, at.character ? "character " + hexCode(*at.character) + " has no Windows-1251 form"
                                             : std::string("not valid UTF-8"));
    }
    Bytes payload;
    payload.reserve(encoded.bytes.size() + encoded.bytes.size() / 16);
    for (std::size_t i = 0; i < encoded.bytes.size(); ++i) {
        const char c = encoded.bytes[i];
        if (c == '\r' || c == '\n') {
            payload.push_back('\r');
            payload.push_back('\n');
            if (c == '\r' && i + 1 < encoded.bytes.size() && encoded.bytes[i + 1] == '\n') {
                ++i;
            }
        } else {
            payload.push_back(static_cast<std::uint8_t>(c));
        }
    }
    return payload;
}

} // namespace

int pack(Args args) {
    const ParsedArgs parsed = parseArgs(args, {"--text"}, {"--kind", "--version"});
    if (parsed.positionals.size() != 2) {
        throw UsageError("needs INPUT and OUTPUT");
    }
    const std::uint8_t kind = byteValue(parsed.value("--kind").value_or("0"), "--kind");
    const auto version = versionValue(parsed.value("--version").value_or("1.0.0"));
    const std::string_view input = parsed.positionals[0];
    const std::string_view output = parsed.positionals[1];

    Bytes payload = readInput(input);
    if (parsed.has("--text")) {
        payload = textPayload(input, std::string_view(reinterpret_cast<const char*>(payload.data()), payload.size()));
    }
    if (payload.size() > modules::kMaxPayload) {
        throw InputError(input, modules::decodeErrorText(modules::DecodeError::TooLarge));
    }
    writeFileAtomically(output, modules::makeModuleFile(kind, version, modules::encodeLzmaAlone(payload)));
    return 0;
}

} // namespace phonarix::pxm
