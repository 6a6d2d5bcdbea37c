# How a program or module of the project calls exp and log: bound to the C
# library's own computations, past the wrappers that only set errno.
#
# Every call of exp and log (std::exp, std::log, through Power and the rest)
# goes to the computation that the C library's exp and log call after their
# errno check (which nothing reads): the same doubles, and floating-point
# faults still trap inside the computation, so an arithmetic stop keeps its
# number and context. Only where a configure check finds the entry points;
# elsewhere a target calls exp and log as they are.
#
# worldsim_bind_math(TARGET STATIC): a statically linked program, whose link
#   binds exp and log to __ieee754_exp and __ieee754_log (the GNU C library's
#   static libm has them).
# worldsim_bind_math(TARGET SHARED): a dynamically linked program or module
#   (the Python module, worldsim-ensemble), which gets the two functions of
#   mathEntryPoints.cpp: indirect functions of its own, resolved at load time
#   to the addresses of the C library's __exp_finite and __log_finite (the
#   same computations, exported for old binaries; x86-64 GNU C library), so
#   that a call jumps as directly as in the static program.

include(CheckCXXSourceCompiles)
include(CheckCXXSourceRuns)
set(worldsim_math_source ${CMAKE_CURRENT_LIST_DIR}/mathEntryPoints.cpp)

function(worldsim_bind_math target linkage)
  if(linkage STREQUAL "STATIC")
    if(NOT DEFINED WORLDSIM_HAVE_STATIC_MATH_ENTRY_POINTS)
      set(CMAKE_REQUIRED_LINK_OPTIONS -static)
      check_cxx_source_compiles([=[
        extern "C" double __ieee754_exp(double);
        extern "C" double __ieee754_log(double);
        int main(int argc, char**) { return __ieee754_exp(__ieee754_log(argc)) > 0 ? 0 : 1; }
      ]=] WORLDSIM_HAVE_STATIC_MATH_ENTRY_POINTS)
      unset(CMAKE_REQUIRED_LINK_OPTIONS)
    endif()
    if(WORLDSIM_HAVE_STATIC_MATH_ENTRY_POINTS)
      target_link_options(${target} PRIVATE -Wl,--defsym=exp=__ieee754_exp,--defsym=log=__ieee754_log)
    endif()
  elseif(linkage STREQUAL "SHARED")
    if(WORLDSIM_SANITIZE)
      return()  # the sanitizer builds keep the ordinary calls
    endif()
    if(NOT DEFINED WORLDSIM_HAVE_SHARED_MATH_ENTRY_POINTS)
      # The two functions themselves, and a main that sees the exact values
      # of exp(1) and log(2) through them, in a position-independent program.
      file(READ ${worldsim_math_source} binding)
      set(CMAKE_REQUIRED_FLAGS -fPIE)
      set(CMAKE_REQUIRED_LINK_OPTIONS -pie)
      set(CMAKE_REQUIRED_LIBRARIES m)
      check_cxx_source_runs("${binding}
        #include <cmath>
        int main(int argc, char**) {
          volatile double one = argc, two = argc + 1;
          return std::exp(one) == 0x1.5bf0a8b145769p+1 && std::log(two) == 0x1.62e42fefa39efp-1 ? 0 : 1;
        }" WORLDSIM_HAVE_SHARED_MATH_ENTRY_POINTS)
      unset(CMAKE_REQUIRED_FLAGS)
      unset(CMAKE_REQUIRED_LINK_OPTIONS)
      unset(CMAKE_REQUIRED_LIBRARIES)
    endif()
    if(WORLDSIM_HAVE_SHARED_MATH_ENTRY_POINTS)
      target_sources(${target} PRIVATE ${worldsim_math_source})
    endif()
  else()
    message(FATAL_ERROR "worldsim_bind_math: the linkage is STATIC or SHARED, not ${linkage}")
  endif()
endfunction()

# Its asm stays out of link-time optimisation's partitions.
set_source_files_properties(${worldsim_math_source} PROPERTIES COMPILE_OPTIONS -fno-lto)
