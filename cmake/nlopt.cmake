# NLopt for a build that cannot take the machine's own (a cross build, the
# Windows build, the web build): Debian's source package of it, fetched once
# into BUILD/nlopt and built as part of the project with the project's
# compiler and floating-point rules, as the static target NLopt::nlopt with
# nlopt.hpp, the same name and header as Debian's libnlopt-cxx-dev gives a
# native build. Included from CMakeLists.txt, which sets exact_fp_options.
#
# The fetch goes through an apt configuration of the build's own (its sources
# list, lists and cache in BUILD/nlopt/apt); the machine's apt setup is only
# read. The deb-src line names the machine's Debian suite (/etc/os-release)
# on the Debian mirror its apt already uses. What is checked: apt takes the
# suite's Sources index only under a valid signature of Debian's archive
# keyring and the .dsc and its tarballs only where their hashes are the
# index's; dpkg-source then takes the tarballs only where their checksums are
# the .dsc's. Either refusal stops the configure with what they said. Once
# extracted the source stays there, and later configures need no network.

set(nlopt_dir ${CMAKE_BINARY_DIR}/nlopt)
set(nlopt_source ${nlopt_dir}/source)

# nlopt_run(WHAT DIR COMMAND...): runs COMMAND in DIR and stops the configure, with
# its output, where it fails.
function(nlopt_run what dir)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${dir} RESULT_VARIABLE status
                  OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "NLopt's Debian source: ${what} failed (${status}):\n${output}")
  endif()
endfunction()

function(fetch_nlopt_source)
  file(STRINGS /etc/os-release codename REGEX "^VERSION_CODENAME=")
  string(REGEX REPLACE "^VERSION_CODENAME=\"?([a-z]*)\"?$" "\\1" codename "${codename}")
  if(NOT codename)
    message(FATAL_ERROR "NLopt's Debian source: /etc/os-release names no Debian suite")
  endif()
  # The mirror: the one the machine's apt takes the suite's main from.
  execute_process(COMMAND apt-cache policy OUTPUT_VARIABLE policy ERROR_QUIET)
  string(REGEX MATCH "[ \n][0-9]+ ([^ \n]+) ${codename}/main " line "${policy}")
  set(mirror ${CMAKE_MATCH_1})
  if(NOT mirror)
    message(FATAL_ERROR "NLopt's Debian source: the machine's apt has no mirror for ${codename}/main "
                        "(apt-get update first)")
  endif()
  set(apt ${nlopt_dir}/apt)
  file(REMOVE_RECURSE ${apt} ${nlopt_dir}/download)
  file(MAKE_DIRECTORY ${apt}/parts ${apt}/lists/partial ${apt}/cache/archives/partial
       ${nlopt_dir}/download)
  file(WRITE ${apt}/sources.list "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] "
                                 "${mirror} ${codename} main\n")
  set(options -o Dir::Etc::SourceList=${apt}/sources.list -o Dir::Etc::SourceParts=${apt}/parts
              -o Dir::State::Lists=${apt}/lists -o Dir::Cache=${apt}/cache)
  message(STATUS "Fetching NLopt's Debian source (${codename}, ${mirror})")
  nlopt_run("apt-get update" ${nlopt_dir} apt-get ${options} update)
  nlopt_run("apt-get source" ${nlopt_dir}/download apt-get ${options} source --download-only nlopt)
  file(GLOB dsc ${nlopt_dir}/download/nlopt_*.dsc)
  list(LENGTH dsc count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "NLopt's Debian source: apt-get source left ${count} .dsc files")
  endif()
  # Extracted beside, then moved: a half-extracted tree is never taken.
  file(REMOVE_RECURSE ${nlopt_dir}/extracting)
  nlopt_run("dpkg-source -x (the .dsc's checksums)" ${nlopt_dir} dpkg-source --no-copy -x ${dsc}
      extracting)
  file(RENAME ${nlopt_dir}/extracting ${nlopt_source})
endfunction()

if(NOT EXISTS ${nlopt_source}/CMakeLists.txt)
  file(MAKE_DIRECTORY ${nlopt_dir})
  fetch_nlopt_source()
endif()

# The C library and the header alone: no bindings, no Fortran, no tests of
# its own, no C++ algorithms (as Debian's libnlopt0), linked statically.
# (Its CMakeLists.txt predates option() taking a variable set before it:
# CMP0077 makes it so.)
set(CMAKE_POLICY_DEFAULT_CMP0077 NEW)
foreach(part PYTHON OCTAVE MATLAB GUILE SWIG FORTRAN TESTS CXX)
  set(NLOPT_${part} OFF)
endforeach()
set(BUILD_SHARED_LIBS OFF)
add_subdirectory(${nlopt_source} ${nlopt_dir}/build EXCLUDE_FROM_ALL SYSTEM)
# Its own code, so not our warnings as errors, but our floating-point rules:
# the same doubles as Debian's x86-64 binary on every CPU.
set_target_properties(nlopt PROPERTIES COMPILE_OPTIONS "${exact_fp_options}")
add_library(NLopt::nlopt ALIAS nlopt)
