#pragma once

#include <array>

// Every web address the program opens by itself: the home page behind the About window's author line and the
// popular sites panel's four rows. The values here are reserved example addresses; a distributor puts the real
// ones in this table (see README).
namespace phonarix::windows::web {

struct Site {
    const char* caption; // the site's short name, shown as the label
    const char* toolTip; // nullptr: the label has no tooltip at all
    const char* address;
};

inline constexpr const char* kHomePage = "https://phonarix.example/";

// Top to bottom in the panel.
inline constexpr std::array<Site, 4> kPopularSites{{
    {"se-soft.example", "Софт, прошивки, флешеры, музыка, java, wap-обменник, для SonyEricsson",
     "https://se-soft.example/"},
    {"se-news.example", "Все для новинок компании SonyEricsson", "https://se-news.example/"},
    {"se-forum.example", nullptr, "https://se-forum.example/"},
    {"se-club.example", "Русский клуб любителей Sony Ericsson", "https://se-club.example/"},
}};

} // namespace phonarix::windows::web
