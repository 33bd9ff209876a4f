# Each area of the tree owns its own CMakeLists.txt; these helpers pull them in when present,
# so areas can be added without touching the top level.
#
# PHONARIX_ONLY (a list of area names such as "modules;pxm") limits the build to the folders whose
# path contains one of them: handy for working on one area while another is half-written.
set(PHONARIX_ONLY "" CACHE STRING "Build only folders whose path contains one of these names")

function(phonarix_wanted dir out)
  if(NOT PHONARIX_ONLY)
    set(${out} TRUE PARENT_SCOPE)
    return()
  endif()
  foreach(area IN LISTS PHONARIX_ONLY)
    string(FIND "${dir}" "${area}" pos)
    if(pos GREATER -1)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

macro(phonarix_add_subdir dir)
  phonarix_wanted("${dir}" _phonarix_wanted)
  if(_phonarix_wanted AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
    add_subdirectory(${dir})
  endif()
endmacro()

macro(phonarix_add_children dir)
  file(GLOB _phonarix_children LIST_DIRECTORIES true "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*")
  list(SORT _phonarix_children)
  foreach(_child IN LISTS _phonarix_children)
    file(RELATIVE_PATH _phonarix_rel "${CMAKE_CURRENT_SOURCE_DIR}" "${_child}")
    phonarix_wanted("${_phonarix_rel}" _phonarix_wanted)
    if(_phonarix_wanted AND IS_DIRECTORY "${_child}" AND EXISTS "${_child}/CMakeLists.txt")
      add_subdirectory("${_child}")
    endif()
  endforeach()
endmacro()
