# SPDX-License-Identifier: MIT
# Run by CPack on the staged files before it packs them: the programs lose
# the compiler's .comment section, as Debian's own packages do.
foreach(program IN LISTS CPACK_MORVANE_PROGRAMS)
  set(file "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${program}")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "no ${file} to package")
  endif()
  execute_process(COMMAND "${CPACK_MORVANE_OBJCOPY}" --remove-section=.comment "${file}"
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
