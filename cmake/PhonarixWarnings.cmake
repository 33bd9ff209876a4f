# One warning set for every target of ours; third-party headers come in as system includes.
# (No -Wnull-dereference: GCC 12 reports false positives in Qt's inline headers at -O3.)
function(phonarix_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Wcast-align -Wimplicit-fallthrough)
  # GCC 12 at -O3 warns of overlapping copies inside its own std::string ("literal" + std::string&&), GCC bug
  # 105329; the release build would fail on it.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(PHONARIX_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Qt code of the program spells out every conversion between bytes and text (a byte string is Windows-1251 here,
# not UTF-8) and between strings and URLs. Tests may keep writing text as plain literals.
function(phonarix_qt_strict target)
  target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY
                                               QT_NO_URL_CAST_FROM_STRING QT_NO_FOREACH
                                               QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
endfunction()
