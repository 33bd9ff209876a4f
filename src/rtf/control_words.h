#pragma once

// The RTF control words the reader acts on. Synonyms share one value (every underline style is `ul`, every
// destination that holds no visible text is SkippedDestination). Words not listed are Unknown and ignored.

#include <cstdint>
#include <string_view>

namespace phonarix::rtf {

enum class Word : std::uint8_t {
    Unknown,
    SkippedDestination,
    ansicpg,
    b,
    blue,
    borderStyle,
    bullet,
    caps,
    cb,
    cell,
    cellOrRowBorder,
    cellx,
    cf,
    colortbl,
    cpg,
    deff,
    dibitmap,
    emdash,
    emfblip,
    emspace,
    endash,
    enspace,
    f,
    fcharset,
    fi,
    field,
    fldinst,
    fldrslt,
    fonttbl,
    fs,
    green,
    highlight,
    i,
    intbl,
    itap,
    jpegblip,
    ldblquote,
    li,
    line,
    listtext,
    lquote,
    nestcell,
    nestrow,
    nosupersub,
    otherBorder,
    page,
    par,
    pard,
    pich,
    pichgoal,
    picscalex,
    picscaley,
    pict,
    picw,
    picwgoal,
    plain,
    pngblip,
    pntext,
    qc,
    qj,
    ql,
    qmspace,
    qr,
    rdblquote,
    red,
    ri,
    row,
    rquote,
    sa,
    sb,
    scaps,
    sect,
    sl,
    slmult,
    strike,
    sub,
    super,
    tab,
    trleft,
    trowd,
    u,
    uc,
    ul,
    ulnone,
    v,
    wmetafile,
};

Word lookupWord(std::string_view name);

inline bool isSkippedDestination(Word word) {
    return word == Word::SkippedDestination;
}

// The UTF-8 character a word such as \emdash stands for; empty for every other word.
std::string_view wordCharacter(Word word);

// Destinations written after \* (which tells old readers to skip the group) that still carry content for us.
bool isStarredDestinationWeRead(std::string_view name);

} // namespace phonarix::rtf
