# One warning set for every target of ours; third-party headers come in as system includes.
# (No -Wnull-dereference: GCC 12 reports false positives in Qt's inline headers at -O3.)
function(phonarix_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Wcast-align -Wimplicit-fallthrough)
  if(PHONARIX_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
