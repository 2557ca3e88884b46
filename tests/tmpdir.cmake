# The test suite's temporary directory: made fresh before the tests run
# (MODE fresh) and checked after them (MODE check). Every temporary file or
# folder a test makes must be gone when it ends; anything left fails the run
# and stays there to be looked at until the next run starts afresh.
get_filename_component(DIR "${DIR}" ABSOLUTE)
if(MODE STREQUAL "fresh")
  file(REMOVE_RECURSE "${DIR}")
  file(MAKE_DIRECTORY "${DIR}")
elseif(MODE STREQUAL "check")
  file(GLOB left LIST_DIRECTORIES true RELATIVE "${DIR}" "${DIR}/*" "${DIR}/.*")
  list(FILTER left EXCLUDE REGEX "^\\.\\.?$")
  if(left)
    list(LENGTH left n)
    list(SUBLIST left 0 20 shown)
    string(REPLACE ";" "\n  " shown "${shown}")
    message(FATAL_ERROR "the tests left ${n} entries in ${DIR}:\n  ${shown}")
  endif()
else()
  message(FATAL_ERROR "tmpdir.cmake: MODE must be fresh or check")
endif()
