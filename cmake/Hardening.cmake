# Every binary is hardened as Debian 12 builds its own (dpkg-buildflags with
# hardening=+all): position-independent executables, a relocation table made
# read-only and bound at start (relro, now), a stack protector on functions
# with arrays or taken addresses, and libc's fortified calls. The filter
# parses whatever a job brings, so it gets them as much as the program does.

include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_compile_options(-fstack-protector-strong)
add_link_options(LINKER:-z,relro LINKER:-z,now)

# _FORTIFY_SOURCE does nothing without optimisation (and glibc warns of it,
# an error under LUMO_WERROR), and under the sanitizers the fortified calls
# would go round their checks. Level 2, Debian 12's own; a level given in
# CXXFLAGS (a distribution's build flags) is left as it is.
if(NOT LUMO_SANITIZE AND NOT LUMO_FUZZ AND NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
  add_compile_options($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>)
endif()
