# The link graph scripts/check-links.sh checks: one line a target of the
# build (libraries, object libraries, programs) with the files that hold its
# own code, the libraries it declares and, for a program or a shared
# library, the file linked, tab-separated:
#
#   TARGET  FILE;FILE...  LIBRARY;LIBRARY...  LINKED
#
# lumo_link_graph(FILE) writes it for every target of every folder of the
# build, so it is called once every target exists.
set(LUMO_LINK_GRAPH "${PROJECT_BINARY_DIR}/link-graph.txt")

function(lumo_link_graph output)
  set(lines "")
  set(directories "${CMAKE_SOURCE_DIR}")
  while(directories)
    list(POP_FRONT directories directory)
    get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
    list(APPEND directories ${subdirectories})
    get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      set(linked "")
      if(type STREQUAL "STATIC_LIBRARY")
        set(files "$<TARGET_FILE:${target}>")
      elseif(type STREQUAL "OBJECT_LIBRARY")
        set(files "$<TARGET_OBJECTS:${target}>")
      elseif(type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
        set(files "$<TARGET_OBJECTS:${target}>")
        set(linked "$<TARGET_FILE:${target}>")
      else()
        continue()
      endif()
      string(APPEND lines
             "${target}\t${files}\t$<GENEX_EVAL:$<TARGET_PROPERTY:${target},LINK_LIBRARIES>>\t${linked}\n")
    endforeach()
  endwhile()
  file(GENERATE OUTPUT "${output}" CONTENT "${lines}")
endfunction()
