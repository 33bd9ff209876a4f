# Coverage and sanitizers for a core library that a libFuzzer target links (fuzz preset, clang only).
function(phonarix_fuzz_instrument target)
  if(PHONARIX_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
    target_link_options(${target} INTERFACE -fsanitize=address,undefined)
  endif()
endfunction()
