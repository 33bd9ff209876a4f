#include "rtf/control_words.h"

#include <algorithm>
#include <array>

namespace phonarix::rtf {
namespace {

struct Entry {
    std::string_view name;
    Word word;
};

// Sorted by name for binary search.
constexpr std::array kWords = std::to_array<Entry>({
    {"aftncn", Word::SkippedDestination},
    {"aftnsep", Word::SkippedDestination},
    {"aftnsepc", Word::SkippedDestination},
    {"annotation", Word::SkippedDestination},
    {"ansicpg", Word::ansicpg},
    {"atnauthor", Word::SkippedDestination},
    {"atndate", Word::SkippedDestination},
    {"atnid", Word::SkippedDestination},
    {"atnparent", Word::SkippedDestination},
    {"atnref", Word::SkippedDestination},
    {"atrfend", Word::SkippedDestination},
    {"atrfstart", Word::SkippedDestination},
    {"author", Word::SkippedDestination},
    {"b", Word::b},
    {"bkmkend", Word::SkippedDestination},
    {"bkmkstart", Word::SkippedDestination},
    {"blue", Word::blue},
    {"box", Word::otherBorder},
    {"brdrb", Word::otherBorder},
    {"brdrbar", Word::otherBorder},
    {"brdrbtw", Word::otherBorder},
    {"brdrdash", Word::borderStyle},
    {"brdrdashd", Word::borderStyle},
    {"brdrdashdd", Word::borderStyle},
    {"brdrdashsm", Word::borderStyle},
    {"brdrdb", Word::borderStyle},
    {"brdrdot", Word::borderStyle},
    {"brdremboss", Word::borderStyle},
    {"brdrengrave", Word::borderStyle},
    {"brdrframe", Word::borderStyle},
    {"brdrhair", Word::borderStyle},
    {"brdrinset", Word::borderStyle},
    {"brdrl", Word::otherBorder},
    {"brdroutset", Word::borderStyle},
    {"brdrr", Word::otherBorder},
    {"brdrs", Word::borderStyle},
    {"brdrsh", Word::borderStyle},
    {"brdrt", Word::otherBorder},
    {"brdrth", Word::borderStyle},
    {"brdrthtnsg", Word::borderStyle},
    {"brdrtnthsg", Word::borderStyle},
    {"brdrtnthtnsg", Word::borderStyle},
    {"brdrtriple", Word::borderStyle},
    {"brdrwavy", Word::borderStyle},
    {"brdrwavydb", Word::borderStyle},
    {"bullet", Word::bullet},
    {"caps", Word::caps},
    {"cb", Word::cb},
    {"cell", Word::cell},
    {"cellx", Word::cellx},
    {"cf", Word::cf},
    {"chbrdr", Word::otherBorder},
    {"chcbpat", Word::cb},
    {"clbrdrb", Word::cellOrRowBorder},
    {"clbrdrl", Word::cellOrRowBorder},
    {"clbrdrr", Word::cellOrRowBorder},
    {"clbrdrt", Word::cellOrRowBorder},
    {"colorschememapping", Word::SkippedDestination},
    {"colortbl", Word::colortbl},
    {"comment", Word::SkippedDestination},
    {"cpg", Word::cpg},
    {"datafield", Word::SkippedDestination},
    {"datastore", Word::SkippedDestination},
    {"defchp", Word::SkippedDestination},
    {"deff", Word::deff},
    {"defpap", Word::SkippedDestination},
    {"dibitmap", Word::dibitmap},
    {"doccomm", Word::SkippedDestination},
    {"docvar", Word::SkippedDestination},
    {"emdash", Word::emdash},
    {"emfblip", Word::emfblip},
    {"emspace", Word::emspace},
    {"endash", Word::endash},
    {"enspace", Word::enspace},
    {"f", Word::f},
    {"falt", Word::SkippedDestination},
    {"fcharset", Word::fcharset},
    {"fi", Word::fi},
    {"field", Word::field},
    {"filetbl", Word::SkippedDestination},
    {"fldinst", Word::fldinst},
    {"fldrslt", Word::fldrslt},
    {"fldtype", Word::SkippedDestination},
    {"fonttbl", Word::fonttbl},
    {"footer", Word::SkippedDestination},
    {"footerf", Word::SkippedDestination},
    {"footerl", Word::SkippedDestination},
    {"footerr", Word::SkippedDestination},
    {"footnote", Word::SkippedDestination},
    {"fs", Word::fs},
    {"ftncn", Word::SkippedDestination},
    {"ftnsep", Word::SkippedDestination},
    {"ftnsepc", Word::SkippedDestination},
    {"generator", Word::SkippedDestination},
    {"green", Word::green},
    {"header", Word::SkippedDestination},
    {"headerf", Word::SkippedDestination},
    {"headerl", Word::SkippedDestination},
    {"headerr", Word::SkippedDestination},
    {"highlight", Word::highlight},
    {"i", Word::i},
    {"info", Word::SkippedDestination},
    {"intbl", Word::intbl},
    {"itap", Word::itap},
    {"jpegblip", Word::jpegblip},
    {"keywords", Word::SkippedDestination},
    {"latentstyles", Word::SkippedDestination},
    {"ldblquote", Word::ldblquote},
    {"li", Word::li},
    {"line", Word::line},
    {"listoverridetable", Word::SkippedDestination},
    {"listtable", Word::SkippedDestination},
    {"listtext", Word::listtext},
    {"lquote", Word::lquote},
    {"mmathPr", Word::SkippedDestination},
    {"nestcell", Word::nestcell},
    {"nestrow", Word::nestrow},
    {"nonesttables", Word::SkippedDestination},
    {"nonshppict", Word::SkippedDestination},
    {"nosupersub", Word::nosupersub},
    {"objclass", Word::SkippedDestination},
    {"objdata", Word::SkippedDestination},
    {"objname", Word::SkippedDestination},
    {"operator", Word::SkippedDestination},
    {"page", Word::page},
    {"panose", Word::SkippedDestination},
    {"par", Word::par},
    {"pard", Word::pard},
    {"pgdsctbl", Word::SkippedDestination},
    {"pich", Word::pich},
    {"pichgoal", Word::pichgoal},
    {"picscalex", Word::picscalex},
    {"picscaley", Word::picscaley},
    {"pict", Word::pict},
    {"picw", Word::picw},
    {"picwgoal", Word::picwgoal},
    {"plain", Word::plain},
    {"pn", Word::SkippedDestination},
    {"pngblip", Word::pngblip},
    {"pnseclvl", Word::SkippedDestination},
    {"pntext", Word::pntext},
    {"pntxta", Word::SkippedDestination},
    {"pntxtb", Word::SkippedDestination},
    {"private", Word::SkippedDestination},
    {"protusertbl", Word::SkippedDestination},
    {"qc", Word::qc},
    {"qj", Word::qj},
    {"ql", Word::ql},
    {"qmspace", Word::qmspace},
    {"qr", Word::qr},
    {"rdblquote", Word::rdblquote},
    {"red", Word::red},
    {"revtbl", Word::SkippedDestination},
    {"ri", Word::ri},
    {"row", Word::row},
    {"rquote", Word::rquote},
    {"rsidtbl", Word::SkippedDestination},
    {"rxe", Word::SkippedDestination},
    {"sa", Word::sa},
    {"sb", Word::sb},
    {"scaps", Word::scaps},
    {"sect", Word::sect},
    {"shpinst", Word::SkippedDestination},
    {"sl", Word::sl},
    {"slmult", Word::slmult},
    {"strike", Word::strike},
    {"striked", Word::strike},
    {"stylesheet", Word::SkippedDestination},
    {"sub", Word::sub},
    {"subject", Word::SkippedDestination},
    {"super", Word::super},
    {"tab", Word::tab},
    {"tc", Word::SkippedDestination},
    {"template", Word::SkippedDestination},
    {"themedata", Word::SkippedDestination},
    {"title", Word::SkippedDestination},
    {"trbrdrb", Word::cellOrRowBorder},
    {"trbrdrh", Word::cellOrRowBorder},
    {"trbrdrl", Word::cellOrRowBorder},
    {"trbrdrr", Word::cellOrRowBorder},
    {"trbrdrt", Word::cellOrRowBorder},
    {"trbrdrv", Word::cellOrRowBorder},
    {"trleft", Word::trleft},
    {"trowd", Word::trowd},
    {"txe", Word::SkippedDestination},
    {"u", Word::u},
    {"uc", Word::uc},
    {"ul", Word::ul},
    {"uld", Word::ul},
    {"uldash", Word::ul},
    {"uldashd", Word::ul},
    {"uldashdd", Word::ul},
    {"uldb", Word::ul},
    {"uldbwave", Word::ul},
    {"ulhair", Word::ul},
    {"ulhwave", Word::ul},
    {"ulldash", Word::ul},
    {"ulnone", Word::ulnone},
    {"ulth", Word::ul},
    {"ulthd", Word::ul},
    {"ulthdash", Word::ul},
    {"ulthdashd", Word::ul},
    {"ulthdashdd", Word::ul},
    {"ulthldash", Word::ul},
    {"ululdbwave", Word::ul},
    {"ulw", Word::ul},
    {"ulwave", Word::ul},
    {"userprops", Word::SkippedDestination},
    {"v", Word::v},
    {"wgrffmtfilter", Word::SkippedDestination},
    {"wmetafile", Word::wmetafile},
    {"xe", Word::SkippedDestination},
    {"xmlnstbl", Word::SkippedDestination},
    {"xmlopen", Word::SkippedDestination},
});

constexpr bool isSorted() {
    for (std::size_t i = 1; i < kWords.size(); ++i) {
        if (!(kWords[i - 1].name < kWords[i].name)) {
            return false;
        }
    }
    return true;
}
static_assert(isSorted(), "kWords must stay sorted");

} // namespace

Word lookupWord(std::string_view name) {
    auto it = std::lower_bound(kWords.begin(), kWords.end(), name,
                               [](const Entry& entry, std::string_view key) { return entry.name < key; });
    return it != kWords.end() && it->name == name ? it->word : Word::Unknown;
}

std::string_view wordCharacter(Word word) {
    switch (word) {
    case Word::bullet:
        return "\u2022";
    case Word::emdash:
        return "\u2014";
    case Word::endash:
        return "\u2013";
    case Word::lquote:
        return "\u2018";
    case Word::rquote:
        return "\u2019";
    case Word::ldblquote:
        return "\u201C";
    case Word::rdblquote:
        return "\u201D";
    case Word::emspace:
        return "\u2003";
    case Word::enspace:
        return "\u2002";
    case Word::qmspace:
        return "\u2005";
    default:
        return {};
    }
}

bool isStarredDestinationWeRead(std::string_view name) {
    return name == "fldinst" || name == "fldrslt" || name == "shppict" || name == "nesttableprops" ||
           name == "listtext" || name == "pntext";
}

} // namespace phonarix::rtf
