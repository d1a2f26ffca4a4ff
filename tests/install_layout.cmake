# `cmake --install` into a fresh prefix: the program, its compressed manual
# page, the bash completion, the systemd unit, the copyright and changelog,
# and the installed program runs. Run by ctest with BUILD, PREFIX, VERSION.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
foreach(file bin/tovril share/man/man1/tovril.1.gz share/bash-completion/completions/tovril
             lib/systemd/system/tovril.service share/doc/tovril/copyright share/doc/tovril/changelog.gz)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
execute_process(COMMAND gzip -dc ${PREFIX}/share/man/man1/tovril.1.gz OUTPUT_VARIABLE page)
if(NOT page MATCHES "\"tovril ${VERSION}\"")
  message(FATAL_ERROR "the installed manual page does not name version ${VERSION}")
endif()
execute_process(COMMAND ${PREFIX}/bin/tovril --version OUTPUT_VARIABLE said RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT said STREQUAL "tovril ${VERSION}\n")
  message(FATAL_ERROR "installed tovril --version said '${said}' (${status})")
endif()
file(REMOVE_RECURSE ${PREFIX})
