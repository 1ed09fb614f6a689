# Hardened binaries: on Linux the flags Debian builds its packages with, on
# Windows an executable marked for address space layout randomisation and
# data execution prevention. None of them changes a computed value.
#
# LNSERIES_HARDENING is off in the sanitizer and fuzz builds: their run-time
# libraries intercept the very functions that _FORTIFY_SOURCE replaces by its
# checked forms, and their own checks cover the same faults.

if(NOT LNSERIES_HARDENING)
  return()
endif()

if(WIN32)
  target_link_options(lnseries_options INTERFACE -Wl,--dynamicbase -Wl,--nxcompat)
  return()
endif()

include(CheckCXXCompilerFlag)
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# _FORTIFY_SOURCE needs optimisation: without it the C library warns and
# checks nothing.
target_compile_options(lnseries_options INTERFACE
  "$<${LNSERIES_OPTIMISED}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>"
  -fstack-protector-strong)
check_cxx_compiler_flag(-fstack-clash-protection LNSERIES_HAVE_STACK_CLASH_PROTECTION)
if(LNSERIES_HAVE_STACK_CLASH_PROTECTION)
  target_compile_options(lnseries_options INTERFACE -fstack-clash-protection)
endif()
# Control-flow protection (Intel CET) exists on x86 only.
if(LNSERIES_X86)
  target_compile_options(lnseries_options INTERFACE -fcf-protection)
endif()
target_link_options(lnseries_options INTERFACE -Wl,-z,relro -Wl,-z,now)
