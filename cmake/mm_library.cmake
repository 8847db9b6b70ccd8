# One static library per top folder, with one sub-folder per module: every
# .cpp under the folder is compiled in, except under the sub-folders named in
# EXCLUDE (such as platform/windows/ and platform/macos/, which only their
# programs link). The repository root is the only project folder on the
# include path: every include names the header's path from it
# ("game/world/c_scene.h", "tests/engine/..."), so two headers of one name in
# different modules never shadow each other.
# A folder without sources yet makes an interface library, so that others can
# already link to it.

function(mm_folder_library name)
  cmake_parse_arguments(ARG "" "" "LINKS;EXCLUDE" ${ARGN})
  set(root ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${root}/*.cpp ${root}/*.c)
  foreach(excluded ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${root}/${excluded}/")
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_LINKS})
  endif()
endfunction()
