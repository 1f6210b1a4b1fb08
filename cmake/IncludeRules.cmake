# The include rules scripts/check-includes.sh checks, one line a folder: the
# folders whose headers it may include, and the system headers it may.
set(LUMO_INCLUDE_RULES "${PROJECT_BINARY_DIR}/include-rules.txt")
file(WRITE "${LUMO_INCLUDE_RULES}" "")

function(lumo_include_rule folder folders headers)
  list(JOIN folders "," folders)
  list(JOIN headers "," headers)
  if(folders STREQUAL "")
    set(folders "-")
  endif()
  if(headers STREQUAL "")
    set(headers "-")
  endif()
  file(APPEND "${LUMO_INCLUDE_RULES}" "${folder} ${folders} ${headers}\n")
endfunction()
