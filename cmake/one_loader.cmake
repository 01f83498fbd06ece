# Writes the page's one loader, programs.js, from the three programs' own:
#   cmake -DDIR=BUILD -P one_loader.cmake
# They must be the same but for the name of their WebAssembly (which the
# page's worker hands over itself); where they are not, the build stops
# rather than run a program with another's loader.
foreach(program chauffeur gridsweep planesweep)
  file(READ ${DIR}/${program}.js text)
  string(REPLACE "${program}" "PROGRAM" text "${text}")
  if(DEFINED first AND NOT text STREQUAL first)
    message(FATAL_ERROR "${program}.js differs from chauffeur.js beyond the program's name: "
                        "the page cannot share one loader among them")
  endif()
  set(first "${text}")
endforeach()
configure_file(${DIR}/chauffeur.js ${DIR}/programs.js COPYONLY)
