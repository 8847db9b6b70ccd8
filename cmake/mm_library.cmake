# One static library per top folder, with one sub-folder per module: every
# .cpp under the folder is compiled in, except under the sub-folders named in
# EXCLUDE (such as platform/entry/, which only the programs link). Every
# module folder is on the include path, so includes name bare file names.
# A folder without sources yet makes an interface library, so that others can
# already link to it.
function(mm_module_folders out root)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${root}/*.h)
  set(folders ${root})
  foreach(header ${headers})
    get_filename_component(folder ${header} DIRECTORY)
    list(APPEND folders ${folder})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set(${out} ${folders} PARENT_SCOPE)
endfunction()

function(mm_folder_library name)
  cmake_parse_arguments(ARG "" "" "LINKS;EXCLUDE" ${ARGN})
  set(root ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${root}/*.cpp ${root}/*.c)
  mm_module_folders(folders ${root})
  foreach(excluded ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${root}/${excluded}/")
    list(FILTER folders EXCLUDE REGEX "^${root}/${excluded}(/|$)")
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${folders})
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${folders})
    target_link_libraries(${name} INTERFACE ${ARG_LINKS})
  endif()
endfunction()
